#pragma once

// The batch receipt TRetLote_GNRE, receipt layout 1.00: what the batch
// reception service answers (environment, reception status, receipt number).

#include "xml/xml_properties.h"

namespace kestrel::marimba {

using kestrel::xml::XmlNode;

class TXMLSituacaoRecepcao : public XmlNode {
public:
    XML_NODE_VIEW(TXMLSituacaoRecepcao)
    XML_TEXT_PROPERTY(codigo, setCodigo)
    XML_TEXT_PROPERTY(descricao, setDescricao)
    XML_INTEGER_PROPERTY(guiaErro, setGuiaErro)
};

class TXMLRecibo : public XmlNode {
public:
    XML_NODE_VIEW(TXMLRecibo)
    XML_TEXT_PROPERTY(numero, setNumero)
    XML_TEXT_PROPERTY(dataHoraRecibo, setDataHoraRecibo)
    XML_INTEGER_PROPERTY(tempoEstimadoProc, setTempoEstimadoProc)
};

class TXMLTRetLote_GNRE : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTRetLote_GNRE)
    XML_TEXT_PROPERTY(ambiente, setAmbiente)
    XML_ELEMENT_PROPERTY(situacaoRecepcao, TXMLSituacaoRecepcao)
    XML_ELEMENT_PROPERTY(recibo, TXMLRecibo)
};

// Reads a receipt file, such as the one the transmission library writes (with
// a byte-order mark, CR LF line ends and an ns1-prefixed root). Throws
// kestrel::xml::XmlError when it cannot be read or parsed or its root is not
// TRetLote_GNRE in the GNRE namespace.
TXMLTRetLote_GNRE OpenReceiptDocument(const QString& path);

}  // namespace kestrel::marimba
