/*
 * Opens a configuration file as a typed view, insisting on its root name.
 */
#include "config/config_uf_v100.h"

namespace kestrel::quillon::config_uf_v100 {

TXMLTConfigUf OpenConfigDocument(const QString& path) {
    return TXMLTConfigUf(XmlNode::OpenRoot(path, QStringLiteral("TConfigUf")));
}

}  // namespace kestrel::quillon::config_uf_v100
