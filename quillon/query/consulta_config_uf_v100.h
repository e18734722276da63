#pragma once

// The UF configuration query TConsultaConfigUf, layout 1.00: asks the GNRE
// portal which fields a state (UF) requires on its guides, optionally for one
// revenue code.

#include "xml/xml_properties.h"

namespace kestrel::quillon::consulta_config_uf_v100 {

using kestrel::xml::XmlNode;

// The query's receita element: its text is the revenue code asked about (six
// digits); its optional courier attribute is S or N. Files of earlier versions
// of the editor held the code in courier instead, so it stays readable.
class TXMLReceita : public XmlNode {
public:
    XML_NODE_VIEW(TXMLReceita)
    XML_ATTRIBUTE_READER(courier)
    XML_ATTRIBUTE_WRITER(courier, setCourier)
};

class TXMLTConsultaConfigUf : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTConsultaConfigUf)
    XML_TEXT_READER(ambiente)
    XML_TEXT_READER(uf)
    XML_ELEMENT_PROPERTY(receita, TXMLReceita)
    // S or N: whether the answer should list the kinds of guide of each receita (layout 2.09).
    XML_TEXT_READER(tiposGnre)
    XML_TEXT_WRITER(ambiente, setAmbiente)
    XML_TEXT_WRITER(uf, setUf)
    XML_TEXT_WRITER(tiposGnre, setTiposGnre)
};

// A new, empty query: declaration version "1.0" (no encoding yet) and the root
// TConsultaConfigUf declaring the GNRE namespace as default namespace.
TXMLTConsultaConfigUf NewConfigQueryDocument();

// Reads a query file. Throws kestrel::xml::XmlError when it cannot be read or
// parsed or its root is not TConsultaConfigUf in the GNRE namespace (any
// prefix).
TXMLTConsultaConfigUf OpenConfigQueryDocument(const QString& path);

}  // namespace kestrel::quillon::consulta_config_uf_v100
