#pragma once

// The GNRE batch submission message TLote_GNRE, layout 2.00, as node classes
// over the XML tree. Every guide carries both the layout-1.00 group (c01_...
// to c42_...) and the layout-2.00 group; the guide's sub-element classes are
// shared with the batch result message.

#include "xml/xml_properties.h"

namespace kestrel::gnre {

using kestrel::xml::XmlNode;
using kestrel::xml::XmlNodeCollection;

// Serves both the issuer and the recipient of layout 2.00. The three fields stand side by side as
// separate texts; which of them are filled is left to the caller.
class TXMLTIdentificacao2 : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTIdentificacao2)
    XML_TEXT_PROPERTY(CNPJ, setCNPJ)
    XML_TEXT_PROPERTY(CPF, setCPF)
    XML_TEXT_PROPERTY(IE, setIE)
};

// Layout 2.00 gathers here what layout 1.00 spreads over the guide itself in c03 and c16 to c22.
// The identifying number sits one level deeper, inside identificacao.
class TXMLContribuinteEmitente : public XmlNode {
public:
    XML_NODE_VIEW(TXMLContribuinteEmitente)
    XML_ELEMENT_PROPERTY(identificacao, TXMLTIdentificacao2)
    XML_TEXT_PROPERTY(razaoSocial, setRazaoSocial)
    XML_TEXT_PROPERTY(endereco, setEndereco)
    XML_TEXT_PROPERTY(municipio, setMunicipio)
    XML_TEXT_PROPERTY(uf, setUf)
    XML_TEXT_PROPERTY(cep, setCep)
    XML_TEXT_PROPERTY(telefone, setTelefone)
};

// The document number is the element's own text (text()/setText()).
class TXMLDocumentoOrigem : public XmlNode {
public:
    XML_NODE_VIEW(TXMLDocumentoOrigem)
    XML_ATTRIBUTE_PROPERTY(tipo, setTipo)
};

// Has the same four fields as TXMLC05_referencia, but belongs to an item rather than to the guide,
// so a change to one layout does not reach the other.
class TXMLReferencia : public XmlNode {
public:
    XML_NODE_VIEW(TXMLReferencia)
    XML_TEXT_PROPERTY(periodo, setPeriodo)
    XML_TEXT_PROPERTY(mes, setMes)
    XML_TEXT_PROPERTY(ano, setAno)
    XML_TEXT_PROPERTY(parcela, setParcela)
};

// The amount is the element's own text (text()/setText()).
class TXMLValor : public XmlNode {
public:
    XML_NODE_VIEW(TXMLValor)
    XML_ATTRIBUTE_PROPERTY(tipo, setTipo)
};

// Shorter than the issuer's group: no address, uf, cep or telephone. The identification type is
// the same, so code that handles one party's identificacao can handle the other's.
class TXMLContribuinteDestinatario : public XmlNode {
public:
    XML_NODE_VIEW(TXMLContribuinteDestinatario)
    XML_ELEMENT_PROPERTY(identificacao, TXMLTIdentificacao2)
    XML_TEXT_PROPERTY(razaoSocial, setRazaoSocial)
    XML_TEXT_PROPERTY(municipio, setMunicipio)
};

// The entry type of both extra-field collections, the item's and the layout 1.00 one, so a change
// here affects both layouts. Here codigo is an integer property while valor stays text.
class TXMLCampoExtra : public XmlNode {
public:
    XML_NODE_VIEW(TXMLCampoExtra)
    XML_INTEGER_PROPERTY(codigo, setCodigo)
    XML_TEXT_PROPERTY(tipo, setTipo)
    XML_TEXT_PROPERTY(valor, setValor)
};

// The string is the tag of the repeated entries and must match the XML exactly; it is not taken
// from the class name.
class TXMLCamposExtras : public XmlNodeCollection<TXMLCampoExtra> {
public:
    XML_COLLECTION_VIEW(TXMLCamposExtras, "campoExtra")
};

// The valor elements of an item (up to 10 in layout 2.00, one per kind of amount), seen
// as a collection over the item itself; TXMLItem::valor() is the first of them.
class TXMLValores : public XmlNodeCollection<TXMLValor> {
public:
    XML_COLLECTION_VIEW(TXMLValores, "valor")
};

class TXMLItem : public XmlNode {
public:
    XML_NODE_VIEW(TXMLItem)
    XML_TEXT_PROPERTY(receita, setReceita)
    XML_TEXT_PROPERTY(detalhamentoReceita, setDetalhamentoReceita)
    XML_ELEMENT_PROPERTY(documentoOrigem, TXMLDocumentoOrigem)
    XML_TEXT_PROPERTY(produto, setProduto)
    XML_ELEMENT_PROPERTY(referencia, TXMLReferencia)
    XML_TEXT_PROPERTY(dataVencimento, setDataVencimento)
    XML_ELEMENT_PROPERTY(valor, TXMLValor)
    XML_TEXT_PROPERTY(convenio, setConvenio)
    XML_ELEMENT_PROPERTY(contribuinteDestinatario, TXMLContribuinteDestinatario)
    XML_COLLECTION_PROPERTY(camposExtras, TXMLCamposExtras)
    XML_TEXT_PROPERTY(numeroControle, setNumeroControle)
    XML_TEXT_PROPERTY(numeroControleFecp, setNumeroControleFecp)
    // Every valor of the item; adding one appends it as the item's last child.
    TXMLValores valores() const { return TXMLValores(*this); }
};

// The item elements of itensGNRE (up to 100 in layout 2.00), seen as a collection over
// itensGNRE itself.
class TXMLItens : public XmlNodeCollection<TXMLItem> {
public:
    XML_COLLECTION_VIEW(TXMLItens, "item")
};

// item() is the first <item>; itens() reaches and adds every one.
class TXMLItensGNRE : public XmlNode {
public:
    XML_NODE_VIEW(TXMLItensGNRE)
    XML_ELEMENT_PROPERTY(item, TXMLItem)
    TXMLItens itens() const { return TXMLItens(*this); }
};

// Has no IE field, unlike TXMLTIdentificacao2: in layout 1.00 the issuer's state registration is
// the guide's own c17_inscricaoEstadualEmitente.
class TXMLC03_idContribuinteEmitente : public XmlNode {
public:
    XML_NODE_VIEW(TXMLC03_idContribuinteEmitente)
    XML_TEXT_PROPERTY(CNPJ, setCNPJ)
    XML_TEXT_PROPERTY(CPF, setCPF)
};

// Same shape as the issuer's c03 group; the recipient's state registration is likewise outside it,
// in c36_inscricaoEstadualDestinatario.
class TXMLC35_idContribuinteDestinatario : public XmlNode {
public:
    XML_NODE_VIEW(TXMLC35_idContribuinteDestinatario)
    XML_TEXT_PROPERTY(CNPJ, setCNPJ)
    XML_TEXT_PROPERTY(CPF, setCPF)
};

// Reached from the guide as c05_referencia, so layout 1.00 has one reference period for the guide
// where layout 2.00 has one in the item.
class TXMLC05_referencia : public XmlNode {
public:
    XML_NODE_VIEW(TXMLC05_referencia)
    XML_TEXT_PROPERTY(periodo, setPeriodo)
    XML_TEXT_PROPERTY(mes, setMes)
    XML_TEXT_PROPERTY(ano, setAno)
    XML_TEXT_PROPERTY(parcela, setParcela)
};

// Only the wrapping element differs from TXMLCamposExtras; the entries have the same tag and type.
class TXMLC39_camposExtras : public XmlNodeCollection<TXMLCampoExtra> {
public:
    XML_COLLECTION_VIEW(TXMLC39_camposExtras, "campoExtra")
};

// One guide, with the fields of both layouts in declaration order.
class TXMLTDadosGNRE : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTDadosGNRE)
    XML_ATTRIBUTE_PROPERTY(versao, setVersao)
    // Layout 1.00.
    XML_TEXT_PROPERTY(c01_UfFavorecida, setC01_UfFavorecida)
    XML_TEXT_PROPERTY(c02_receita, setC02_receita)
    XML_TEXT_PROPERTY(c25_detalhamentoReceita, setC25_detalhamentoReceita)
    XML_TEXT_PROPERTY(c26_produto, setC26_produto)
    XML_TEXT_PROPERTY(c27_tipoIdentificacaoEmitente, setC27_tipoIdentificacaoEmitente)
    XML_ELEMENT_PROPERTY(c03_idContribuinteEmitente, TXMLC03_idContribuinteEmitente)
    XML_TEXT_PROPERTY(c28_tipoDocOrigem, setC28_tipoDocOrigem)
    XML_TEXT_PROPERTY(c04_docOrigem, setC04_docOrigem)
    XML_TEXT_PROPERTY(c06_valorPrincipal, setC06_valorPrincipal)
    XML_TEXT_PROPERTY(c10_valorTotal, setC10_valorTotal)
    XML_TEXT_PROPERTY(c14_dataVencimento, setC14_dataVencimento)
    XML_TEXT_PROPERTY(c15_convenio, setC15_convenio)
    XML_TEXT_PROPERTY(c16_razaoSocialEmitente, setC16_razaoSocialEmitente)
    XML_TEXT_PROPERTY(c17_inscricaoEstadualEmitente, setC17_inscricaoEstadualEmitente)
    XML_TEXT_PROPERTY(c18_enderecoEmitente, setC18_enderecoEmitente)
    XML_TEXT_PROPERTY(c19_municipioEmitente, setC19_municipioEmitente)
    XML_TEXT_PROPERTY(c20_ufEnderecoEmitente, setC20_ufEnderecoEmitente)
    XML_TEXT_PROPERTY(c21_cepEmitente, setC21_cepEmitente)
    XML_TEXT_PROPERTY(c22_telefoneEmitente, setC22_telefoneEmitente)
    XML_TEXT_PROPERTY(c34_tipoIdentificacaoDestinatario, setC34_tipoIdentificacaoDestinatario)
    XML_ELEMENT_PROPERTY(c35_idContribuinteDestinatario, TXMLC35_idContribuinteDestinatario)
    XML_TEXT_PROPERTY(c36_inscricaoEstadualDestinatario, setC36_inscricaoEstadualDestinatario)
    XML_TEXT_PROPERTY(c37_razaoSocialDestinatario, setC37_razaoSocialDestinatario)
    XML_TEXT_PROPERTY(c38_municipioDestinatario, setC38_municipioDestinatario)
    XML_TEXT_PROPERTY(c33_dataPagamento, setC33_dataPagamento)
    XML_ELEMENT_PROPERTY(c05_referencia, TXMLC05_referencia)
    XML_COLLECTION_PROPERTY(c39_camposExtras, TXMLC39_camposExtras)
    XML_TEXT_PROPERTY(c42_identificadorGuia, setC42_identificadorGuia)
    // Layout 2.00.
    XML_TEXT_PROPERTY(ufFavorecida, setUfFavorecida)
    XML_TEXT_PROPERTY(tipoGnre, setTipoGnre)
    XML_ELEMENT_PROPERTY(contribuinteEmitente, TXMLContribuinteEmitente)
    XML_ELEMENT_PROPERTY(itensGNRE, TXMLItensGNRE)
    XML_TEXT_PROPERTY(valorGNRE, setValorGNRE)
    XML_TEXT_PROPERTY(dataPagamento, setDataPagamento)
    XML_TEXT_PROPERTY(identificadorGuia, setIdentificadorGuia)
};

// The guides of the batch. The entry tag is TDadosGNRE, without the TXML prefix that the class
// names carry.
class TXMLGuias : public XmlNodeCollection<TXMLTDadosGNRE> {
public:
    XML_COLLECTION_VIEW(TXMLGuias, "TDadosGNRE")
};

// The root view. It has its own versao attribute, separate from the versao of each guide, so
// setting one says nothing about the other.
class TXMLTLote_GNRE : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTLote_GNRE)
    XML_ATTRIBUTE_PROPERTY(versao, setVersao)
    XML_COLLECTION_PROPERTY(guias, TXMLGuias)
};

// A new, empty batch: declaration version "1.0", root TLote_GNRE declaring the
// GNRE namespace as default namespace. The caller sets the encoding.
TXMLTLote_GNRE NewBatchDocument();
// Reads a batch file; throws kestrel::xml::XmlError when it cannot be read or
// parsed or its root is not TLote_GNRE in the GNRE namespace.
TXMLTLote_GNRE OpenBatchDocument(const QString& path);

}  // namespace kestrel::gnre
