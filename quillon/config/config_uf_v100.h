#pragma once

// The UF configuration TConfigUf, layout 1.00: the GNRE portal's answer to a
// configuration query. For one environment and state it tells how the query
// went and, per revenue code (receita), which guide fields the state requires
// ("exige..." elements, each naming the guide field in its attribute campo)
// and which values it accepts. The editor only reads it; the writers exist
// for completeness of the binding.
//
// Every class lists its readers in element order, then its writers; only
// tamanho and casasDecimais are integers, everything else is text.

#include "config/text_item_collection.h"
#include "xml/xml_properties.h"

namespace kestrel::quillon::config_uf_v100 {

using kestrel::xml::XmlNode;
using kestrel::xml::XmlNodeCollection;

// An element that names the guide field it governs in its attribute campo
// (its own S/N text is reached through text()).
#define CONFIG_UF_CAMPO_CLASS(Class)            \
    class Class : public XmlNode {              \
    public:                                     \
        XML_NODE_VIEW(Class)                    \
        XML_ATTRIBUTE_PROPERTY(campo, setCampo) \
    };

// The same, naming the field of both guide layouts: campo (1.00), campo2_00 (2.00).
#define CONFIG_UF_CAMPO2_CLASS(Class)                 \
    class Class : public XmlNode {                    \
    public:                                           \
        XML_NODE_VIEW(Class)                          \
        XML_ATTRIBUTE_READER(campo)                   \
        XML_ATTRIBUTE_READER(campo2_00)               \
        XML_ATTRIBUTE_WRITER(campo, setCampo)         \
        XML_ATTRIBUTE_WRITER(campo2_00, setCampo2_00) \
    };

// One accepted value of a list: its code and description.
#define CONFIG_UF_CODE_CLASS(Class)              \
    class Class : public XmlNode {               \
    public:                                      \
        XML_NODE_VIEW(Class)                     \
        XML_TEXT_READER(codigo)                  \
        XML_TEXT_READER(descricao)               \
        XML_TEXT_WRITER(codigo, setCodigo)       \
        XML_TEXT_WRITER(descricao, setDescricao) \
    };

// A list of "versao" elements, each holding one layout version.
#define CONFIG_UF_VERSION_LIST_CLASS(Class)                                                             \
    class Class : public TextItemCollection {                                                           \
    public:                                                                                             \
        explicit Class(XmlNode node) : TextItemCollection(std::move(node), QStringLiteral("versao")) {} \
    };

CONFIG_UF_CODE_CLASS(TXMLSituacaoConsulta)
CONFIG_UF_CAMPO_CLASS(TXMLExigeUfFavorecida)
CONFIG_UF_CAMPO_CLASS(TXMLExigeReceita)

CONFIG_UF_CAMPO2_CLASS(TXMLExigeDetalhamentoReceita)
CONFIG_UF_CODE_CLASS(TXMLDetalhamentoReceita)
class TXMLDetalhamentosReceita : public XmlNodeCollection<TXMLDetalhamentoReceita> {
public:
    XML_COLLECTION_VIEW(TXMLDetalhamentosReceita, "detalhamentoReceita")
};

CONFIG_UF_CAMPO2_CLASS(TXMLExigeProduto)
CONFIG_UF_CODE_CLASS(TXMLProduto)
class TXMLProdutos : public XmlNodeCollection<TXMLProduto> {
public:
    XML_COLLECTION_VIEW(TXMLProdutos, "produto")
};

CONFIG_UF_CAMPO_CLASS(TXMLExigePeriodoReferencia)
CONFIG_UF_CAMPO2_CLASS(TXMLExigePeriodoApuracao)
CONFIG_UF_CODE_CLASS(TXMLPeriodoApuracao)
class TXMLPeriodosApuracao : public XmlNodeCollection<TXMLPeriodoApuracao> {
public:
    XML_COLLECTION_VIEW(TXMLPeriodosApuracao, "periodoApuracao")
};

CONFIG_UF_CAMPO_CLASS(TXMLExigeParcela)
CONFIG_UF_CAMPO_CLASS(TXMLValorExigido)
CONFIG_UF_CAMPO2_CLASS(TXMLExigeDocumentoOrigem)
CONFIG_UF_CODE_CLASS(TXMLTipoDocumentoOrigem)
// The one list with an attribute of its own.
class TXMLTiposDocumentosOrigem : public XmlNodeCollection<TXMLTipoDocumentoOrigem> {
public:
    XML_COLLECTION_VIEW(TXMLTiposDocumentosOrigem, "tipoDocumentoOrigem")
    XML_ATTRIBUTE_PROPERTY(campo, setCampo)
};
CONFIG_UF_VERSION_LIST_CLASS(TXMLVersoesXmlDocOrigem)

CONFIG_UF_CAMPO_CLASS(TXMLExigeDataVencimento)
CONFIG_UF_CAMPO_CLASS(TXMLExigeDataPagamento)
CONFIG_UF_CAMPO_CLASS(TXMLExigeConvenio)
CONFIG_UF_CAMPO_CLASS(TXMLExigeValorFecp)
CONFIG_UF_CAMPO_CLASS(TXMLExigeCamposAdicionais)

// codigo and tipo of an additional field: the attribute campo is bound, the
// code or type itself is the element's own text (text()).
CONFIG_UF_CAMPO_CLASS(TXMLCodigo)
CONFIG_UF_CAMPO_CLASS(TXMLTipo)
CONFIG_UF_VERSION_LIST_CLASS(TXMLVersoesXmlCampoAdicional)

class TXMLCampoAdicional : public XmlNode {
public:
    XML_NODE_VIEW(TXMLCampoAdicional)
    XML_ATTRIBUTE_READER(campo)
    XML_TEXT_READER(obrigatorio)
    XML_ELEMENT_PROPERTY(codigo, TXMLCodigo)
    XML_ELEMENT_PROPERTY(tipo, TXMLTipo)
    XML_INTEGER_READER(tamanho)
    XML_INTEGER_READER(casasDecimais)
    XML_TEXT_READER(titulo)
    XML_COLLECTION_PROPERTY(versoesXmlCampoAdicional, TXMLVersoesXmlCampoAdicional)
    XML_ATTRIBUTE_WRITER(campo, setCampo)
    XML_TEXT_WRITER(obrigatorio, setObrigatorio)
    XML_INTEGER_WRITER(tamanho, setTamanho)
    XML_INTEGER_WRITER(casasDecimais, setCasasDecimais)
    XML_TEXT_WRITER(titulo, setTitulo)
};

class TXMLCamposAdicionais : public XmlNodeCollection<TXMLCampoAdicional> {
public:
    XML_COLLECTION_VIEW(TXMLCamposAdicionais, "campoAdicional")
};

// A list of "tipoGnre" elements, each a kind of guide: 0 simple, 1 several
// documents of origin, 2 several revenue codes (layout 2.09 on).
class TXMLTiposGnre : public TextItemCollection {
public:
    explicit TXMLTiposGnre(XmlNode node) : TextItemCollection(std::move(node), QStringLiteral("tipoGnre")) {}
};

// One revenue code and what the state requires of guides that use it.
class TXMLReceita : public XmlNode {
public:
    XML_NODE_VIEW(TXMLReceita)
    XML_ATTRIBUTE_READER(codigo)
    XML_ATTRIBUTE_READER(descricao)
    XML_ATTRIBUTE_READER(courier)
    XML_TEXT_READER(exigeContribuinteEmitente)
    XML_ELEMENT_PROPERTY(exigeDetalhamentoReceita, TXMLExigeDetalhamentoReceita)
    XML_COLLECTION_PROPERTY(detalhamentosReceita, TXMLDetalhamentosReceita)
    XML_ELEMENT_PROPERTY(exigeProduto, TXMLExigeProduto)
    XML_COLLECTION_PROPERTY(produtos, TXMLProdutos)
    XML_ELEMENT_PROPERTY(exigePeriodoReferencia, TXMLExigePeriodoReferencia)
    XML_ELEMENT_PROPERTY(exigePeriodoApuracao, TXMLExigePeriodoApuracao)
    XML_COLLECTION_PROPERTY(periodosApuracao, TXMLPeriodosApuracao)
    XML_ELEMENT_PROPERTY(exigeParcela, TXMLExigeParcela)
    XML_ELEMENT_PROPERTY(valorExigido, TXMLValorExigido)
    XML_ELEMENT_PROPERTY(exigeDocumentoOrigem, TXMLExigeDocumentoOrigem)
    XML_COLLECTION_PROPERTY(tiposDocumentosOrigem, TXMLTiposDocumentosOrigem)
    XML_COLLECTION_PROPERTY(versoesXmlDocOrigem, TXMLVersoesXmlDocOrigem)
    XML_TEXT_READER(exigeContribuinteDestinatario)
    XML_ELEMENT_PROPERTY(exigeDataVencimento, TXMLExigeDataVencimento)
    XML_ELEMENT_PROPERTY(exigeDataPagamento, TXMLExigeDataPagamento)
    XML_ELEMENT_PROPERTY(exigeConvenio, TXMLExigeConvenio)
    XML_ELEMENT_PROPERTY(exigeValorFecp, TXMLExigeValorFecp)
    XML_ELEMENT_PROPERTY(exigeCamposAdicionais, TXMLExigeCamposAdicionais)
    XML_COLLECTION_PROPERTY(camposAdicionais, TXMLCamposAdicionais)
    // Layouts 2.09 and 2.12: the kinds of guide the code takes, and whether it may be paid by PIX.
    XML_COLLECTION_PROPERTY(tiposGnre, TXMLTiposGnre)
    XML_TEXT_READER(aceitaPgPix)
    XML_ATTRIBUTE_WRITER(codigo, setCodigo)
    XML_ATTRIBUTE_WRITER(descricao, setDescricao)
    XML_ATTRIBUTE_WRITER(courier, setCourier)
    XML_TEXT_WRITER(exigeContribuinteEmitente, setExigeContribuinteEmitente)
    XML_TEXT_WRITER(exigeContribuinteDestinatario, setExigeContribuinteDestinatario)
};

class TXMLReceitas : public XmlNodeCollection<TXMLReceita> {
public:
    XML_COLLECTION_VIEW(TXMLReceitas, "receita")
};

CONFIG_UF_VERSION_LIST_CLASS(TXMLVersoesXml)

// The state's limits (layout 2.09): guides per batch, items per guide and per batch,
// guides per guide query; each a text element, absent when the state sets none.
class TXMLQtdMaximas : public XmlNode {
public:
    XML_NODE_VIEW(TXMLQtdMaximas)
    XML_TEXT_READER(guiasPorLote)
    XML_TEXT_READER(itensPorGuia)
    XML_TEXT_READER(itensPorLote)
    XML_TEXT_READER(qtdConsultas)
};

// Manual 2.17: whether the emitter's address is required of CPF and of CNPJ emitters (S/N).
class TXMLEnderecoObr : public XmlNode {
public:
    XML_NODE_VIEW(TXMLEnderecoObr)
    XML_TEXT_READER(emitCpf)
    XML_TEXT_READER(emitCnpj)
};

class TXMLTConfigUf : public XmlNode {
public:
    XML_NODE_VIEW(TXMLTConfigUf)
    XML_TEXT_READER(ambiente)
    XML_TEXT_READER(uf)
    XML_ELEMENT_PROPERTY(situacaoConsulta, TXMLSituacaoConsulta)
    XML_ELEMENT_PROPERTY(exigeUfFavorecida, TXMLExigeUfFavorecida)
    XML_ELEMENT_PROPERTY(exigeReceita, TXMLExigeReceita)
    XML_COLLECTION_PROPERTY(receitas, TXMLReceitas)
    XML_COLLECTION_PROPERTY(versoesXml, TXMLVersoesXml)
    XML_ELEMENT_PROPERTY(qtdMaximas, TXMLQtdMaximas)
    XML_COLLECTION_PROPERTY(tiposGnreDaUF, TXMLTiposGnre)
    // Where the 2.17 answer puts it among the root's children is not known here: it is found
    // by name wherever it stands.
    XML_ELEMENT_PROPERTY(enderecoObr, TXMLEnderecoObr)
    XML_TEXT_WRITER(ambiente, setAmbiente)
    XML_TEXT_WRITER(uf, setUf)
};

#undef CONFIG_UF_CAMPO_CLASS
#undef CONFIG_UF_CAMPO2_CLASS
#undef CONFIG_UF_CODE_CLASS
#undef CONFIG_UF_VERSION_LIST_CLASS

// Reads a configuration file, such as the one the transmission library writes
// (byte-order mark, CR LF line ends, root ns1:TConfigUf with the GNRE
// namespace bound to ns1 and as default). Throws kestrel::xml::XmlError when
// it cannot be read or parsed or its root is not TConfigUf in the GNRE
// namespace. There is no operation that creates a configuration.
TXMLTConfigUf OpenConfigDocument(const QString& path);

}  // namespace kestrel::quillon::config_uf_v100
