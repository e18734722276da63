/*
 * Opens a receipt file, asking OpenRoot for the root element TRetLote_GNRE.
 */
#include "receipt/lote_gnre_recibo_v100.h"

namespace kestrel::marimba {

TXMLTRetLote_GNRE OpenReceiptDocument(const QString& path) {
    return TXMLTRetLote_GNRE(XmlNode::OpenRoot(path, QStringLiteral("TRetLote_GNRE")));
}

}  // namespace kestrel::marimba
