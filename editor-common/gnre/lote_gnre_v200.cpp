/*
 * Creates or opens a GNRE batch and wraps its root node in the typed view, sharing one root name.
 */
#include "gnre/lote_gnre_v200.h"

namespace kestrel::gnre {

namespace {
// Creation and opening share this name, so a batch written by one is accepted by the other.
const QString kRootName = QStringLiteral("TLote_GNRE");
}

TXMLTLote_GNRE NewBatchDocument() {
    return TXMLTLote_GNRE(XmlNode::NewRoot(kRootName));
}

TXMLTLote_GNRE OpenBatchDocument(const QString& path) {
    return TXMLTLote_GNRE(XmlNode::OpenRoot(path, kRootName));
}

}  // namespace kestrel::gnre
