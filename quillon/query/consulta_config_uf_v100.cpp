/*
 * Creates a query document or opens a saved one, both through one shared root name, and returns it
 * as the typed view the window works with.
 */
#include "query/consulta_config_uf_v100.h"

namespace kestrel::quillon::consulta_config_uf_v100 {

namespace {
const QString kRootName = QStringLiteral("TConsultaConfigUf");
}

TXMLTConsultaConfigUf NewConfigQueryDocument() {
    return TXMLTConsultaConfigUf(XmlNode::NewRoot(kRootName));
}

TXMLTConsultaConfigUf OpenConfigQueryDocument(const QString& path) {
    return TXMLTConsultaConfigUf(XmlNode::OpenRoot(path, kRootName));
}

}  // namespace kestrel::quillon::consulta_config_uf_v100
