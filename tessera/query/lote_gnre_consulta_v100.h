#pragma once

// The batch result query TConsLote_GNRE, query layout 1.00: asks the GNRE
// portal for the processing result of a batch by its receipt number, and
// whether the answer should carry the guides' PDF, the payment file and the
// portal's news (incluirNoticias, added by the 2.08 layout).

#include "xml/xml_properties.h"

namespace kestrel::tessera {

using kestrel::xml::XmlNode;

class TXMLTConsLote_GNRE : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTConsLote_GNRE)
    XML_TEXT_PROPERTY(ambiente, setAmbiente)
    XML_TEXT_PROPERTY(numeroRecibo, setNumeroRecibo)
    XML_TEXT_PROPERTY(incluirPDFGuias, setIncluirPDFGuias)
    XML_TEXT_PROPERTY(incluirArquivoPagamento, setIncluirArquivoPagamento)
    XML_TEXT_PROPERTY(incluirNoticias, setIncluirNoticias)
};

// A new, empty query: declaration version "1.0", root TConsLote_GNRE declaring
// the GNRE namespace as default namespace, no attributes. The caller sets the
// encoding.
TXMLTConsLote_GNRE NewQueryDocument();
// Reads a query file; throws kestrel::xml::XmlError when it cannot be read or
// parsed or its root is not TConsLote_GNRE in the GNRE namespace.
TXMLTConsLote_GNRE OpenQueryDocument(const QString& path);

}  // namespace kestrel::tessera
