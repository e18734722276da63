/*
 * Creates an empty query or opens one from disk, with one shared root name, and wraps it as
 * TXMLTConsLote_GNRE.
 */
#include "query/lote_gnre_consulta_v100.h"

namespace kestrel::tessera {

namespace {
const QString kRootName = QStringLiteral("TConsLote_GNRE");
}

TXMLTConsLote_GNRE NewQueryDocument() {
    return TXMLTConsLote_GNRE(XmlNode::NewRoot(kRootName));
}

TXMLTConsLote_GNRE OpenQueryDocument(const QString& path) {
    return TXMLTConsLote_GNRE(XmlNode::OpenRoot(path, kRootName));
}

}  // namespace kestrel::tessera
