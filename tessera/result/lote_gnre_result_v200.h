#pragma once

// The batch result TResultLote_GNRE, message layout 2.00: what the portal
// answers to a batch result query. Each result guide carries the guide's data
// as the portal registered it (both layout groups, through the guide
// sub-element classes of the batch message) plus the result's own fields.

#include "gnre/lote_gnre_v200.h"
#include "xml/xml_properties.h"

namespace kestrel::tessera {

using kestrel::xml::XmlNode;
using kestrel::xml::XmlNodeCollection;

class TXMLSituacaoProcess : public XmlNode {
public:
    XML_NODE_VIEW(TXMLSituacaoProcess)
    XML_TEXT_PROPERTY(codigo, setCodigo)
    XML_TEXT_PROPERTY(descricao, setDescricao)
};

// One reason why the portal or the state refused a guide.
class TXMLMotivo : public XmlNode {
public:
    XML_NODE_VIEW(TXMLMotivo)
    XML_TEXT_PROPERTY(codigo, setCodigo)
    XML_TEXT_PROPERTY(descricao, setDescricao)
    XML_TEXT_PROPERTY(campo, setCampo)
};

class TXMLMotivosRejeicao : public XmlNodeCollection<TXMLMotivo> {
public:
    XML_COLLECTION_VIEW(TXMLMotivosRejeicao, "motivo")
};

// Free texts: each <informacao> item is a plain element whose own text is the
// item, so items are read and added as texts.
class TXMLInformacoesComplementares : public XmlNodeCollection<XmlNode> {
public:
    XML_COLLECTION_VIEW(TXMLInformacoesComplementares, "informacao")

    // The index-th text; throws XmlError outside 0..count()-1.
    QString item(int index) const { return XmlNodeCollection::item(index).text(); }
    XmlNode add(const QString& text) { return withText(XmlNodeCollection::add(), text); }
    // Throws XmlError outside 0..count().
    XmlNode insert(int index, const QString& text) {
        return withText(XmlNodeCollection::insert(index), text);
    }

private:
    static XmlNode withText(XmlNode item, const QString& text) {
        item.setText(text);
        return item;
    }
};

// One result guide, properties in declaration order.
class TXMLGuia : public XmlNode {
public:
    XML_NODE_VIEW(TXMLGuia)
    XML_ATTRIBUTE_PROPERTY(versao, setVersao)
    XML_TEXT_PROPERTY(situacaoGuia, setSituacaoGuia)
    // Layout 1.00.
    XML_TEXT_PROPERTY(c01_UfFavorecida, setC01_UfFavorecida)
    XML_TEXT_PROPERTY(c02_receita, setC02_receita)
    XML_TEXT_PROPERTY(c25_detalhamentoReceita, setC25_detalhamentoReceita)
    XML_TEXT_PROPERTY(c26_produto, setC26_produto)
    XML_TEXT_PROPERTY(c27_tipoIdentificacaoEmitente, setC27_tipoIdentificacaoEmitente)
    XML_ELEMENT_PROPERTY(c03_idContribuinteEmitente, gnre::TXMLC03_idContribuinteEmitente)
    XML_TEXT_PROPERTY(c28_tipoDocOrigem, setC28_tipoDocOrigem)
    XML_TEXT_PROPERTY(c04_docOrigem, setC04_docOrigem)
    XML_TEXT_PROPERTY(c06_valorPrincipal, setC06_valorPrincipal)
    XML_TEXT_PROPERTY(c07_atualizacaoMonetaria, setC07_atualizacaoMonetaria)
    XML_TEXT_PROPERTY(c08_juros, setC08_juros)
    XML_TEXT_PROPERTY(c09_multa, setC09_multa)
    XML_TEXT_PROPERTY(c10_valorTotal, setC10_valorTotal)
    XML_TEXT_PROPERTY(c14_dataVencimento, setC14_dataVencimento)
    XML_TEXT_PROPERTY(c29_dataLimitePagamento, setC29_dataLimitePagamento)
    XML_TEXT_PROPERTY(c15_convenio, setC15_convenio)
    XML_TEXT_PROPERTY(c16_razaoSocialEmitente, setC16_razaoSocialEmitente)
    XML_TEXT_PROPERTY(c17_inscricaoEstadualEmitente, setC17_inscricaoEstadualEmitente)
    XML_TEXT_PROPERTY(c18_enderecoEmitente, setC18_enderecoEmitente)
    XML_TEXT_PROPERTY(c19_municipioEmitente, setC19_municipioEmitente)
    XML_TEXT_PROPERTY(c20_ufEnderecoEmitente, setC20_ufEnderecoEmitente)
    XML_TEXT_PROPERTY(c21_cepEmitente, setC21_cepEmitente)
    XML_TEXT_PROPERTY(c22_telefoneEmitente, setC22_telefoneEmitente)
    XML_TEXT_PROPERTY(c34_tipoIdentificacaoDestinatario, setC34_tipoIdentificacaoDestinatario)
    XML_ELEMENT_PROPERTY(c35_idContribuinteDestinatario, gnre::TXMLC35_idContribuinteDestinatario)
    XML_TEXT_PROPERTY(c36_inscricaoEstadualDestinatario, setC36_inscricaoEstadualDestinatario)
    XML_TEXT_PROPERTY(c37_razaoSocialDestinatario, setC37_razaoSocialDestinatario)
    XML_TEXT_PROPERTY(c38_municipioDestinatario, setC38_municipioDestinatario)
    XML_TEXT_PROPERTY(c23_informacoes, setC23_informacoes)
    XML_TEXT_PROPERTY(c30_nossoNumero, setC30_nossoNumero)
    XML_TEXT_PROPERTY(c33_dataPagamento, setC33_dataPagamento)
    XML_ELEMENT_PROPERTY(c05_referencia, gnre::TXMLC05_referencia)
    XML_COLLECTION_PROPERTY(c39_camposExtras, gnre::TXMLC39_camposExtras)
    XML_TEXT_PROPERTY(c42_identificadorGuia, setC42_identificadorGuia)
    // Layout 2.00.
    XML_TEXT_PROPERTY(ufFavorecida, setUfFavorecida)
    XML_TEXT_PROPERTY(tipoGnre, setTipoGnre)
    XML_ELEMENT_PROPERTY(contribuinteEmitente, gnre::TXMLContribuinteEmitente)
    XML_ELEMENT_PROPERTY(itensGNRE, gnre::TXMLItensGNRE)
    XML_TEXT_PROPERTY(valorGNRE, setValorGNRE)
    XML_TEXT_PROPERTY(dataPagamento, setDataPagamento)
    XML_TEXT_PROPERTY(identificadorGuia, setIdentificadorGuia)
    // What the result adds for paying the guide, or why it was refused.
    XML_TEXT_PROPERTY(dataLimitePagamento, setDataLimitePagamento)
    XML_COLLECTION_PROPERTY(informacoesComplementares, TXMLInformacoesComplementares)
    XML_TEXT_PROPERTY(nossoNumero, setNossoNumero)
    XML_TEXT_PROPERTY(linhaDigitavel, setLinhaDigitavel)
    XML_TEXT_PROPERTY(codigoBarras, setCodigoBarras)
    // The PIX "copia e cola" text of the guide (layout 2.10 on).
    XML_TEXT_PROPERTY(qrcodePayload, setQrcodePayload)
    XML_COLLECTION_PROPERTY(motivosRejeicao, TXMLMotivosRejeicao)
};

// One news item of the portal (layout 2.08 on, when the query asked for them).
class TXMLNoticia : public XmlNode {
public:
    XML_NODE_VIEW(TXMLNoticia)
    XML_TEXT_PROPERTY(dhPublicacao, setDhPublicacao)
    XML_TEXT_PROPERTY(titulo, setTitulo)
    XML_TEXT_PROPERTY(texto, setTexto)
};

class TXMLNoticias : public XmlNodeCollection<TXMLNoticia> {
public:
    XML_COLLECTION_VIEW(TXMLNoticias, "noticia")
};

// The guides of the batch: the <guia> children only, in document order. After
// them, as the query asked (layouts 2.05 to 2.08), come the guides' PDF and the
// payment file, each base64 text, and the portal's news.
class TXMLResultado : public XmlNodeCollection<TXMLGuia> {
public:
    XML_COLLECTION_VIEW(TXMLResultado, "guia")
    XML_TEXT_PROPERTY(pdfGuias, setPdfGuias)
    XML_TEXT_PROPERTY(arquivoPagamento, setArquivoPagamento)
    XML_COLLECTION_PROPERTY(noticias, TXMLNoticias)
};

class TXMLTResultLote_GNRE : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTResultLote_GNRE)
    XML_TEXT_PROPERTY(ambiente, setAmbiente)
    XML_TEXT_PROPERTY(numeroRecibo, setNumeroRecibo)
    XML_ELEMENT_PROPERTY(situacaoProcess, TXMLSituacaoProcess)
    XML_COLLECTION_PROPERTY(resultado, TXMLResultado)
};

// Reads a result file, such as the one the transmission library writes (with
// a byte-order mark, CR LF line ends and an ns1-prefixed root). Throws
// kestrel::xml::XmlError when it cannot be read or parsed or its root is not
// TResultLote_GNRE in the GNRE namespace.
TXMLTResultLote_GNRE OpenResultDocument(const QString& path);

}  // namespace kestrel::tessera
