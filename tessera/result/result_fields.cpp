/*
 * Copies the fields of a batch result into the grids, finding each row by its key. The key lists
 * at the top give the grids their rows, and the `Show` functions write with the same spellings, so
 * a key changed in one place must change in the other. `FillResultGrids` writes the batch data and
 * then each guide over the one before, leaving the last; `FillGuideGrids` replaces that with a
 * single chosen guide.
 */
#include "result/result_fields.h"

#include <span>

#include "text/staged_rows.h"

namespace kestrel::tessera {

using editor::KeyValueRows;
using editor::StagedRows;

const QStringList kBatchRowKeys{"Ambiente", "NumeroRecibo"};
const QStringList kSituacaoProcessRowKeys{"Codigo", "Descricao"};
// Serves both the C03 and the C35 grid, which `ShowCnpjCpf` fills.
const QStringList kCnpjCpfRowKeys{"CNPJ", "CPF"};
const QStringList kIdentificacaoRowKeys{"CNPJ", "CPF", "IE"};
const QStringList kReferenciaRowKeys{"Periodo", "Mes", "Ano", "Parcela"};
// `ShowFirstCampoExtra` repeats these three keys when it empties the rows; keep the two lists
// equal.
const QStringList kCampoExtraRowKeys{"Codigo", "Tipo", "Valor"};
// This is the order of the rows on screen. `ShowItem` writes them in another order, which does no
// harm because rows are found by key.
const QStringList kItemRowKeys{"Receita",  "DetalhamentoReceita", "Produto",           "DataVencimento",
                               "Convenio", "NumeroControle",      "NumeroControleFecp"};
// Shared by the `documentoOrigem` and `valor` grids, each of which has this single row.
const QStringList kTipoRowKeys{"Tipo"};
const QStringList kDestinatarioRowKeys{"RazaoSocial", "Municipio"};

namespace {

// Rows of ValueListEditor2 that show a text element of the guide; each key is
// the element's name with its first letter in upper case. They are filled in
// runs, between the grids of the guide's sub-elements.
struct GuiaRow {
    const char* key;
    QString (TXMLGuia::*read)() const;
};

// The order of entries in the runs is also the order of the rows on screen, because `GuiaRowKeys`
// joins the runs as they stand.
const GuiaRow kSituacaoToC27[] = {
    {"SituacaoGuia", &TXMLGuia::situacaoGuia},
    {"C01_UfFavorecida", &TXMLGuia::c01_UfFavorecida},
    {"C02_receita", &TXMLGuia::c02_receita},
    {"C25_detalhamentoReceita", &TXMLGuia::c25_detalhamentoReceita},
    {"C26_produto", &TXMLGuia::c26_produto},
    {"C27_tipoIdentificacaoEmitente", &TXMLGuia::c27_tipoIdentificacaoEmitente},
};

// Ends at C34 because `ShowGuia` fills the C35 grid next; the run before it ends at C27 for the
// C03 grid in the same way.
const GuiaRow kC28ToC34[] = {
    {"C28_tipoDocOrigem", &TXMLGuia::c28_tipoDocOrigem},
    {"C04_docOrigem", &TXMLGuia::c04_docOrigem},
    {"C06_valorPrincipal", &TXMLGuia::c06_valorPrincipal},
    {"C07_atualizacaoMonetaria", &TXMLGuia::c07_atualizacaoMonetaria},
    {"C08_juros", &TXMLGuia::c08_juros},
    {"C09_multa", &TXMLGuia::c09_multa},
    {"C10_valorTotal", &TXMLGuia::c10_valorTotal},
    {"C14_dataVencimento", &TXMLGuia::c14_dataVencimento},
    {"C29_dataLimitePagamento", &TXMLGuia::c29_dataLimitePagamento},
    {"C15_convenio", &TXMLGuia::c15_convenio},
    {"C16_razaoSocialEmitente", &TXMLGuia::c16_razaoSocialEmitente},
    {"C17_inscricaoEstadualEmitente", &TXMLGuia::c17_inscricaoEstadualEmitente},
    {"C18_enderecoEmitente", &TXMLGuia::c18_enderecoEmitente},
    {"C19_municipioEmitente", &TXMLGuia::c19_municipioEmitente},
    {"C20_ufEnderecoEmitente", &TXMLGuia::c20_ufEnderecoEmitente},
    {"C21_cepEmitente", &TXMLGuia::c21_cepEmitente},
    {"C22_telefoneEmitente", &TXMLGuia::c22_telefoneEmitente},
    {"C34_tipoIdentificacaoDestinatario", &TXMLGuia::c34_tipoIdentificacaoDestinatario},
};

const GuiaRow kC36ToC33[] = {
    {"C36_inscricaoEstadualDestinatario", &TXMLGuia::c36_inscricaoEstadualDestinatario},
    {"C37_razaoSocialDestinatario", &TXMLGuia::c37_razaoSocialDestinatario},
    {"C38_municipioDestinatario", &TXMLGuia::c38_municipioDestinatario},
    {"C23_informacoes", &TXMLGuia::c23_informacoes},
    {"C30_nossoNumero", &TXMLGuia::c30_nossoNumero},
    {"C33_dataPagamento", &TXMLGuia::c33_dataPagamento},
};

const GuiaRow kC42ToTipoGnre[] = {
    {"C42_identificadorGuia", &TXMLGuia::c42_identificadorGuia},
    {"UfFavorecida", &TXMLGuia::ufFavorecida},
    {"TipoGnre", &TXMLGuia::tipoGnre},
};

QStringList GuiaRowKeys() {
    // The version is an attribute read with `versao()`, not a text element, so it is in no run and
    // `ShowGuia` writes it separately. With the runs of 6, 18, 6 and 3 entries the grid gets 34
    // rows.
    QStringList keys{"Versao"};
    // Spans let arrays of different lengths stand in one list.
    const std::span<const GuiaRow> runs[] = {kSituacaoToC27, kC28ToC34, kC36ToC33, kC42ToTipoGnre};
    for (std::span<const GuiaRow> run : runs) {
        for (const GuiaRow& row : run) {
            keys.append(QString::fromLatin1(row.key));
        }
    }
    return keys;
}

void Show(KeyValueRows& rows, const char* key, const QString& value) {
    rows.setValue(QString::fromLatin1(key), value);
}

void ShowGuiaRun(KeyValueRows& rows, const TXMLGuia& guia, std::span<const GuiaRow> run) {
    for (const GuiaRow& row : run) {
        Show(rows, row.key, (guia.*row.read)());
    }
}

// A template because the C03, C35 and `TXMLTIdentificacao2` identifications are separate classes
// that offer the same two accessors.
template <typename Identification>
void ShowCnpjCpf(KeyValueRows& rows, const Identification& id) {
    Show(rows, "CNPJ", id.CNPJ());
    Show(rows, "CPF", id.CPF());
}

void ShowIdentificacao(KeyValueRows& rows, const gnre::TXMLTIdentificacao2& id) {
    ShowCnpjCpf(rows, id);
    Show(rows, "IE", id.IE());
}

// Used for both the C05 reference of the guide and the reference of its item, which are different
// types with equally named accessors.
template <typename Reference>
void ShowReferencia(KeyValueRows& rows, const Reference& reference) {
    Show(rows, "Periodo", reference.periodo());
    Show(rows, "Mes", reference.mes());
    Show(rows, "Ano", reference.ano());
    Show(rows, "Parcela", reference.parcela());
}

// The first entry of the list, or empty rows when the list has none.
void ShowFirstCampoExtra(KeyValueRows& rows,
                         const xml::XmlNodeCollection<gnre::TXMLCampoExtra>& camposExtras) {
    if (camposExtras.count() == 0) {
        // The rows are emptied explicitly; otherwise the values of the guide shown before would
        // remain and seem to belong to this one.
        for (const char* key : {"Codigo", "Tipo", "Valor"}) {
            Show(rows, key, QString());
        }
        return;
    }
    const gnre::TXMLCampoExtra campoExtra = camposExtras.item(0);
    // The code is read as a number, unlike the other fields shown. A code that is empty or not a
    // whole number raises `XmlError` here, which ends the fill; `showGuide` catches it and logs
    // it.
    Show(rows, "Codigo", QString::number(campoExtra.codigo()));
    Show(rows, "Tipo", campoExtra.tipo());
    Show(rows, "Valor", campoExtra.valor());
}

// Spreads one item over seven grids. "Tipo" is written twice, to the origin document's grid and to
// the value's grid, so the target grid matters as much as the key.
void ShowItem(ResultGrids& grids, const gnre::TXMLItem& item) {
    Show(grids.item, "Receita", item.receita());
    Show(grids.item, "DetalhamentoReceita", item.detalhamentoReceita());
    Show(grids.documentoOrigem, "Tipo", item.documentoOrigem().tipo());
    Show(grids.item, "Produto", item.produto());
    ShowReferencia(grids.referencia, item.referencia());
    Show(grids.item, "DataVencimento", item.dataVencimento());
    Show(grids.valor, "Tipo", item.valor().tipo());
    Show(grids.item, "Convenio", item.convenio());
    ShowIdentificacao(grids.destinatarioIdentificacao, item.contribuinteDestinatario().identificacao());
    Show(grids.destinatario, "RazaoSocial", item.contribuinteDestinatario().razaoSocial());
    Show(grids.destinatario, "Municipio", item.contribuinteDestinatario().municipio());
    ShowFirstCampoExtra(grids.campoExtra, item.camposExtras());
    Show(grids.item, "NumeroControle", item.numeroControle());
    Show(grids.item, "NumeroControleFecp", item.numeroControleFecp());
}

// Follows the order in which `TXMLGuia` declares its properties, switching grids wherever a
// sub-element interrupts the run of text elements. Both layout groups are written for any guide;
// elements the guide lacks give empty text, which clears what an earlier guide left in those rows.
void ShowGuia(ResultGrids& grids, const TXMLGuia& guia) {
    Show(grids.guia, "Versao", guia.versao());
    ShowGuiaRun(grids.guia, guia, kSituacaoToC27);
    ShowCnpjCpf(grids.c03Emitente, guia.c03_idContribuinteEmitente());
    ShowGuiaRun(grids.guia, guia, kC28ToC34);
    ShowCnpjCpf(grids.c35Destinatario, guia.c35_idContribuinteDestinatario());
    ShowGuiaRun(grids.guia, guia, kC36ToC33);
    ShowReferencia(grids.c05Referencia, guia.c05_referencia());
    ShowFirstCampoExtra(grids.c39CampoExtra, guia.c39_camposExtras());
    ShowGuiaRun(grids.guia, guia, kC42ToTipoGnre);
    ShowIdentificacao(grids.emitenteIdentificacao, guia.contribuinteEmitente().identificacao());
    // `item()` is called without an index, so the grids show one item per guide.
    ShowItem(grids, guia.itensGNRE().item());
}

}  // namespace

// Built from the same runs that `ShowGuiaRun` reads, so the rows created and the rows filled
// cannot drift apart.
const QStringList kGuiaRowKeys = GuiaRowKeys();

// Writes directly, without staging, since a single guide sets each row once. The batch and
// `situacaoProcess` grids are left as they are.
void FillGuideGrids(ResultGrids& grids, const TXMLGuia& guia) {
    ShowGuia(grids, guia);
}

void FillResultGrids(ResultGrids& grids, const TXMLTResultLote_GNRE& result) {
    Show(grids.batch, "Ambiente", result.ambiente());
    Show(grids.batch, "NumeroRecibo", result.numeroRecibo());
    Show(grids.situacaoProcess, "Codigo", result.situacaoProcess().codigo());
    Show(grids.situacaoProcess, "Descricao", result.situacaoProcess().descricao());
    // Each guide writes every guide row, so with thousands of guides the grids take only the
    // values that stay, once each.
    StagedRows guia(grids.guia), c03Emitente(grids.c03Emitente), c35Destinatario(grids.c35Destinatario),
        c05Referencia(grids.c05Referencia), c39CampoExtra(grids.c39CampoExtra),
        emitenteIdentificacao(grids.emitenteIdentificacao), item(grids.item),
        documentoOrigem(grids.documentoOrigem), referencia(grids.referencia), valor(grids.valor),
        destinatario(grids.destinatario), destinatarioIdentificacao(grids.destinatarioIdentificacao),
        campoExtra(grids.campoExtra);
    // Has the same shape as `grids`, so `ShowGuia` works on either. Only the batch and
    // `situacaoProcess` grids go in directly, as their rows were set once above and no guide
    // writes them. The order is that of the members of `ResultGrids`, and the staged rows must
    // outlive the loop below.
    ResultGrids staged{
        grids.batch,   grids.situacaoProcess,     guia,      c03Emitente,     c35Destinatario, c05Referencia,
        c39CampoExtra, emitenteIdentificacao,     item,      documentoOrigem, referencia,      valor,
        destinatario,  destinatarioIdentificacao, campoExtra};
    // With three guides the "C02_receita" row is staged three times, and the value of the third is
    // the one that stays.
    result.resultado().forEachItem([&staged](const TXMLGuia& one) { ShowGuia(staged, one); });
}

}  // namespace kestrel::tessera
