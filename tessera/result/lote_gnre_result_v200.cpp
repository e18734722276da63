/*
 * Opens a batch result file and wraps its root as TXMLTResultLote_GNRE.
 */
#include "result/lote_gnre_result_v200.h"

namespace kestrel::tessera {

TXMLTResultLote_GNRE OpenResultDocument(const QString& path) {
    return TXMLTResultLote_GNRE(XmlNode::OpenRoot(path, QStringLiteral("TResultLote_GNRE")));
}

}  // namespace kestrel::tessera
