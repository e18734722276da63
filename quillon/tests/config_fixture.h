/*
 * Holds one configuration document as bytes, a table of the rows a fill should produce from it,
 * and a function that rewrites such a document into a prefixed form. Document and table must be
 * changed together: table entry i is the value of fill step i + 1, and tests pick entries by
 * position. Tests also edit the document by matching exact text, such as `<tamanho>44</tamanho>`,
 * so the spelling of those pieces matters as well.
 */
#pragma once

// A complete configuration for the tests: one receita whose every list has
// items (a second item, and a second receita, show that only the first is
// taken), and every value the display shows told apart from its neighbours.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <array>

namespace kestrel::quillon::testing {

// The declaration must be the very first text, so it follows the opening parenthesis of the raw
// string directly. The name codigo occurs under several parents with different values, so a lookup
// that strays from its parent gives a wrong value. The code 000055 has leading zeros, which show
// that it is carried as text and not as a number. The first campoAdicional has size 44 and 3
// decimal places, the second 10 and 0, so taking the wrong item is noticed. The two version lists
// after the documents and at the root begin with 2.00 and 1.00 respectively.
inline const QByteArray kCompleteConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<TConfigUf xmlns="http://www.gnre.pe.gov.br">
  <ambiente>2</ambiente>
  <uf>BA</uf>
  <situacaoConsulta>
    <codigo>450</codigo>
    <descricao>Consulta da configuração da UF realizada com sucesso.</descricao>
  </situacaoConsulta>
  <exigeUfFavorecida campo="c01_UfFavorecida">S</exigeUfFavorecida>
  <exigeReceita campo="c02_receita">S</exigeReceita>
  <receitas>
    <receita codigo="100099" descricao="ICMS Substituição Tributária por Operação" courier="N">
      <exigeContribuinteEmitente>S</exigeContribuinteEmitente>
      <exigeDetalhamentoReceita campo="c25_detalhamentoReceita" campo2_00="item_detalhamentoReceita">S</exigeDetalhamentoReceita>
      <detalhamentosReceita>
        <detalhamentoReceita>
          <codigo>000055</codigo>
          <descricao>Operação interestadual</descricao>
        </detalhamentoReceita>
        <detalhamentoReceita>
          <codigo>000056</codigo>
          <descricao>Antecipação</descricao>
        </detalhamentoReceita>
      </detalhamentosReceita>
      <exigeProduto campo="c26_produto" campo2_00="item_produto">S</exigeProduto>
      <produtos>
        <produto>
          <codigo>33</codigo>
          <descricao>Autopeças</descricao>
        </produto>
        <produto>
          <codigo>89</codigo>
          <descricao>Bebidas alcoólicas</descricao>
        </produto>
      </produtos>
      <exigePeriodoReferencia campo="c05_referencia">S</exigePeriodoReferencia>
      <exigePeriodoApuracao campo="periodo" campo2_00="item_referencia_periodo">S</exigePeriodoApuracao>
      <periodosApuracao>
        <periodoApuracao>
          <codigo>0</codigo>
          <descricao>Mensal</descricao>
        </periodoApuracao>
        <periodoApuracao>
          <codigo>1</codigo>
          <descricao>1ª Quinzena</descricao>
        </periodoApuracao>
      </periodosApuracao>
      <exigeParcela campo="parcela">N</exigeParcela>
      <valorExigido campo="c06_valorPrincipal">P</valorExigido>
      <exigeDocumentoOrigem campo="c04_docOrigem" campo2_00="item_documentoOrigem">S</exigeDocumentoOrigem>
      <tiposDocumentosOrigem campo="c28_tipoDocOrigem">
        <tipoDocumentoOrigem>
          <codigo>10</codigo>
          <descricao>Nota Fiscal</descricao>
        </tipoDocumentoOrigem>
        <tipoDocumentoOrigem>
          <codigo>22</codigo>
          <descricao>Chave de acesso da NF-e</descricao>
        </tipoDocumentoOrigem>
      </tiposDocumentosOrigem>
      <versoesXmlDocOrigem>
        <versao>2.00</versao>
        <versao>1.00</versao>
      </versoesXmlDocOrigem>
      <exigeContribuinteDestinatario>N</exigeContribuinteDestinatario>
      <exigeDataVencimento campo="c14_dataVencimento">S</exigeDataVencimento>
      <exigeDataPagamento campo="c33_dataPagamento">S</exigeDataPagamento>
      <exigeConvenio campo="c15_convenio">N</exigeConvenio>
      <exigeValorFecp campo="item_valorPrincipalFecp">N</exigeValorFecp>
      <exigeCamposAdicionais campo="c39_camposExtras">S</exigeCamposAdicionais>
      <camposAdicionais>
        <campoAdicional campo="campoExtra">
          <obrigatorio>S</obrigatorio>
          <codigo campo="codigo">85</codigo>
          <tipo campo="tipo">T</tipo>
          <tamanho>44</tamanho>
          <casasDecimais>3</casasDecimais>
          <titulo>Chave de acesso da NF-e</titulo>
          <versoesXmlCampoAdicional>
            <versao>1.00</versao>
          </versoesXmlCampoAdicional>
        </campoAdicional>
        <campoAdicional campo="campoExtra">
          <obrigatorio>N</obrigatorio>
          <codigo campo="codigo">86</codigo>
          <tipo campo="tipo">N</tipo>
          <tamanho>10</tamanho>
          <casasDecimais>0</casasDecimais>
          <titulo>Número do processo</titulo>
          <versoesXmlCampoAdicional>
            <versao>2.00</versao>
          </versoesXmlCampoAdicional>
        </campoAdicional>
      </camposAdicionais>
    </receita>
    <receita codigo="100102" descricao="ICMS Consumidor Final Não Contribuinte">
      <exigeDetalhamentoReceita campo="c25_detalhamentoReceita">N</exigeDetalhamentoReceita>
      <exigeProduto campo="c26_produto">N</exigeProduto>
      <exigePeriodoReferencia campo="c05_referencia">N</exigePeriodoReferencia>
      <valorExigido>T</valorExigido>
      <exigeDocumentoOrigem campo="c04_docOrigem">N</exigeDocumentoOrigem>
      <exigeContribuinteDestinatario>S</exigeContribuinteDestinatario>
      <exigeCamposAdicionais campo="c39_camposExtras">N</exigeCamposAdicionais>
    </receita>
  </receitas>
  <versoesXml>
    <versao>1.00</versao>
    <versao>2.00</versao>
  </versoesXml>
</TConfigUf>
)";

// One row of the configuration tab and what the complete configuration shows
// in it, in the order the rows are filled.
struct ShownRow {
    // A grid can come back later in the order: ValueListEditor2 takes steps 7 to 10 and then step
    // 32.
    const char* grid;
    // Names such as Codigo and Campo repeat between grids, so only grid and row together identify
    // a place.
    const char* row;
    // UTF-8 text, to be read with QString::fromUtf8 because of the accents.
    const char* value;
};

// The order follows the elements of the document, so the rows of one grid need not be neighbours:
// ValueListEditor32 takes steps 38 and 39, ValueListEditor33 and ValueListEditor34 take 40 and 41,
// and ValueListEditor32 goes on with 42 to 44. The size is part of the type: one entry too many
// does not compile, but one too few leaves null pointers at the end, so change the number along
// with the entries.
inline const std::array<ShownRow, 46> kCompleteConfigRows{{
    {"ValueListEditor1", "Ambiente", "2"},
    {"ValueListEditor1", "Uf", "BA"},
    {"ValueListEditor7", "Codigo", "450"},
    {"ValueListEditor7", "Descricao", "Consulta da configuração da UF realizada com sucesso."},
    {"ValueListEditor17", "Campo", "c01_UfFavorecida"},
    {"ValueListEditor18", "Campo", "c02_receita"},
    {"ValueListEditor2", "Codigo", "100099"},
    {"ValueListEditor2", "Descricao", "ICMS Substituição Tributária por Operação"},
    {"ValueListEditor2", "Courier", "N"},
    {"ValueListEditor2", "ExigeContribuinteEmitente", "S"},
    {"ValueListEditor6", "Campo", "c25_detalhamentoReceita"},
    {"ValueListEditor6", "Campo2_00", "item_detalhamentoReceita"},
    {"ValueListEditor3", "Codigo", "000055"},
    {"ValueListEditor3", "Descricao", "Operação interestadual"},
    {"ValueListEditor4", "Campo", "c26_produto"},
    {"ValueListEditor4", "Campo2_00", "item_produto"},
    {"ValueListEditor5", "Codigo", "33"},
    {"ValueListEditor5", "Descricao", "Autopeças"},
    {"ValueListEditor19", "Campo", "c05_referencia"},
    {"ValueListEditor23", "Campo", "periodo"},
    {"ValueListEditor23", "Campo2_00", "item_referencia_periodo"},
    {"ValueListEditor8", "Codigo", "0"},
    {"ValueListEditor8", "Descricao", "Mensal"},
    {"ValueListEditor20", "Campo", "parcela"},
    {"ValueListEditor21", "Campo", "c06_valorPrincipal"},
    {"ValueListEditor22", "Campo", "c04_docOrigem"},
    {"ValueListEditor22", "Campo2_00", "item_documentoOrigem"},
    {"ValueListEditor24", "Campo", "c28_tipoDocOrigem"},
    {"ValueListEditor25", "Codigo", "10"},
    {"ValueListEditor25", "Descricao", "Nota Fiscal"},
    {"ValueListEditor26", "Versao", "2.00"},
    {"ValueListEditor2", "ExigeContribuinteDestinatario", "N"},
    {"ValueListEditor27", "Campo", "c14_dataVencimento"},
    {"ValueListEditor28", "Campo", "c33_dataPagamento"},
    {"ValueListEditor29", "Campo", "c15_convenio"},
    {"ValueListEditor30", "Campo", "item_valorPrincipalFecp"},
    {"ValueListEditor31", "Campo", "c39_camposExtras"},
    {"ValueListEditor32", "Campo", "campoExtra"},
    {"ValueListEditor32", "Obrigatorio", "S"},
    {"ValueListEditor33", "Campo", "codigo"},
    {"ValueListEditor34", "Campo", "tipo"},
    {"ValueListEditor32", "Tamanho", "44"},
    {"ValueListEditor32", "CasasDecimais", "3"},
    {"ValueListEditor32", "Titulo", "Chave de acesso da NF-e"},
    {"ValueListEditor35", "Versao", "1.00"},
    {"ValueListEditor9", "Versao", "1.00"},
}};

// `xml` as the transmission library writes a configuration: a UTF-8
// byte-order mark, CR LF line ends, and every element prefixed ns1 under a
// root that binds the GNRE namespace to ns1 and as default namespace.
inline QByteArray AsLibraryWrites(const QByteArray& xml) {
    // Matches the start of opening and closing tags. A letter or underscore must follow, so
    // `<?xml` is left alone. Being static, the expression is built once for all calls.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z_])"));
    QString text = QString::fromUtf8(xml);
    // The first group is the slash or nothing, the second the first character of the name: `<uf>`
    // becomes `<ns1:uf>` and `</uf>` becomes `</ns1:uf>`. Attributes get no prefix, since a
    // prefixed attribute would belong to a namespace and no longer be the plain `campo` or
    // `codigo`.
    text.replace(tag, QStringLiteral("<\\1ns1:\\2"));
    // Without this binding the prefix ns1 would be undeclared and the result would not be
    // namespace-well-formed. The input has to declare the namespace in exactly this spelling,
    // double quotes included, because the text is matched literally.
    text.replace(
        QStringLiteral("xmlns=\"http://www.gnre.pe.gov.br\""),
        QStringLiteral("xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\""));
    // Expects bare LF in the input; a line that already ended in CR LF would get a second CR.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // The mark is three bytes put in front of the encoded text, so the declaration starts at
    // offset 3.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

}  // namespace kestrel::quillon::testing
