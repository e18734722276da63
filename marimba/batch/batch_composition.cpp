#include "batch/batch_composition.h"

#include <array>

#include "text/field_fit.h"
#include "text/short_date.h"
#include "xml/decimal_integer.h"
#include "xml/xml_error.h"

namespace kestrel::marimba {

namespace {

using editor::KeyValueRows;
using gnre::TXMLCampoExtra;
using gnre::TXMLItem;
using gnre::TXMLTDadosGNRE;

enum class GridId { Guias, Emitter, EmitterId, Item, DocumentoOrigem, Referencia, Valor, Addressee, AddresseeId, CampoExtra };

enum class RowKind {
    Sanitized,  // SanitizeValue, then write the text
    Date,       // not sanitized; a regional date, stored as yyyy-MM-dd
    Integer,    // sanitized, then converted to an integer
};

using Writer = void (*)(TXMLTDadosGNRE&, const QString&);
using Reader = QString (*)(const TXMLTDadosGNRE&);

struct BatchField {
    GridId grid;
    const char* key;
    char kind;
    int maxLength;
    RowKind rowKind;
    Writer write;
    Reader read;
};

TXMLItem Item(const TXMLTDadosGNRE& guia) {
    return guia.itensGNRE().item();
}

// Rows 30 to 32 share one campoExtra: the first written adds it.
TXMLCampoExtra CampoExtraForWrite(TXMLTDadosGNRE& guia) {
    gnre::TXMLCamposExtras campos = Item(guia).camposExtras();
    return campos.count() == 0 ? campos.add() : campos.item(0);
}

QString ReadCampoExtra(const TXMLTDadosGNRE& guia, const QString& name) {
    const gnre::TXMLCamposExtras campos = Item(guia).camposExtras();
    return campos.count() == 0 ? QString() : campos.item(0).readText(name);
}

// The guide's rows (all but the batch's versao), in compose order.
const std::array<BatchField, 38> kFields = {{
    {GridId::Guias, "Versao", 'C', 4, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.setVersao(v); },
     [](const TXMLTDadosGNRE& g) { return g.versao(); }},
    {GridId::Guias, "UfFavorecida", 'C', 2, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.setUfFavorecida(v); },
     [](const TXMLTDadosGNRE& g) { return g.ufFavorecida(); }},
    {GridId::Guias, "TipoGnre", 'N', 1, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.setTipoGnre(v); },
     [](const TXMLTDadosGNRE& g) { return g.tipoGnre(); }},
    {GridId::EmitterId, "CNPJ", 'A', 14, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().identificacao().setCNPJ(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().identificacao().CNPJ(); }},
    {GridId::EmitterId, "CPF", 'N', 11, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().identificacao().setCPF(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().identificacao().CPF(); }},
    {GridId::EmitterId, "IE", 'N', 16, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().identificacao().setIE(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().identificacao().IE(); }},
    {GridId::Emitter, "RazaoSocial", 'T', 60, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().setRazaoSocial(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().razaoSocial(); }},
    {GridId::Emitter, "Endereco", 'T', 60, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().setEndereco(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().endereco(); }},
    {GridId::Emitter, "Municipio", 'C', 60, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().setMunicipio(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().municipio(); }},
    {GridId::Emitter, "Uf", 'C', 2, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().setUf(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().uf(); }},
    {GridId::Emitter, "Cep", 'N', 8, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().setCep(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().cep(); }},
    {GridId::Emitter, "Telefone", 'N', 14, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.contribuinteEmitente().setTelefone(v); },
     [](const TXMLTDadosGNRE& g) { return g.contribuinteEmitente().telefone(); }},
    {GridId::Item, "Receita", 'N', 6, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setReceita(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).receita(); }},
    {GridId::Item, "DetalhamentoReceita", 'N', 6, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setDetalhamentoReceita(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).detalhamentoReceita(); }},
    {GridId::DocumentoOrigem, "Tipo", 'N', 6, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).documentoOrigem().setTipo(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).documentoOrigem().tipo(); }},
    {GridId::DocumentoOrigem, "DocumentoOrigem", 'A', 44, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).documentoOrigem().setText(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).documentoOrigem().text(); }},
    {GridId::Item, "Produto", 'C', 10, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setProduto(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).produto(); }},
    {GridId::Referencia, "Periodo", 'C', 10, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).referencia().setPeriodo(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).referencia().periodo(); }},
    {GridId::Referencia, "Mes", 'C', 2, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).referencia().setMes(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).referencia().mes(); }},
    {GridId::Referencia, "Ano", 'N', 4, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).referencia().setAno(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).referencia().ano(); }},
    {GridId::Referencia, "Parcela", 'N', 3, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).referencia().setParcela(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).referencia().parcela(); }},
    {GridId::Item, "DataVencimento", 'D', -1, RowKind::Date,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setDataVencimento(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).dataVencimento(); }},
    {GridId::Valor, "Tipo", 'C', 36, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).valor().setTipo(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).valor().tipo(); }},
    {GridId::Valor, "Valor", 'N', 13, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).valor().setText(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).valor().text(); }},
    {GridId::Item, "Convenio", 'T', 30, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setConvenio(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).convenio(); }},
    {GridId::AddresseeId, "CNPJ", 'A', 14, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).contribuinteDestinatario().identificacao().setCNPJ(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).contribuinteDestinatario().identificacao().CNPJ(); }},
    {GridId::AddresseeId, "CPF", 'N', 11, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).contribuinteDestinatario().identificacao().setCPF(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).contribuinteDestinatario().identificacao().CPF(); }},
    {GridId::AddresseeId, "IE", 'N', 16, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).contribuinteDestinatario().identificacao().setIE(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).contribuinteDestinatario().identificacao().IE(); }},
    {GridId::Addressee, "RazaoSocial", 'T', 60, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).contribuinteDestinatario().setRazaoSocial(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).contribuinteDestinatario().razaoSocial(); }},
    {GridId::Addressee, "Municipio", 'C', 30, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).contribuinteDestinatario().setMunicipio(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).contribuinteDestinatario().municipio(); }},
    {GridId::CampoExtra, "Codigo", 'C', 36, RowKind::Integer,
     [](TXMLTDadosGNRE& g, const QString& v) {
         const std::optional<int> codigo = xml::ParseDecimalInteger(v);
         if (!codigo) {
             throw xml::XmlError("campoExtra codigo is not an integer: '" + v.toStdString() + "'");
         }
         CampoExtraForWrite(g).setCodigo(*codigo);
     },
     [](const TXMLTDadosGNRE& g) { return ReadCampoExtra(g, QStringLiteral("codigo")); }},
    {GridId::CampoExtra, "Tipo", 'C', 36, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { CampoExtraForWrite(g).setTipo(v); },
     [](const TXMLTDadosGNRE& g) { return ReadCampoExtra(g, QStringLiteral("tipo")); }},
    {GridId::CampoExtra, "Valor", 'S', 100, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { CampoExtraForWrite(g).setValor(v); },
     [](const TXMLTDadosGNRE& g) { return ReadCampoExtra(g, QStringLiteral("valor")); }},
    {GridId::Item, "NumeroControle", 'N', 20, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setNumeroControle(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).numeroControle(); }},
    {GridId::Item, "NumeroControleFecp", 'N', 20, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { Item(g).setNumeroControleFecp(v); },
     [](const TXMLTDadosGNRE& g) { return Item(g).numeroControleFecp(); }},
    {GridId::Guias, "ValorGNRE", 'N', 15, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.setValorGNRE(v); },
     [](const TXMLTDadosGNRE& g) { return g.valorGNRE(); }},
    {GridId::Guias, "DataPagamento", 'D', -1, RowKind::Date,
     [](TXMLTDadosGNRE& g, const QString& v) { g.setDataPagamento(v); },
     [](const TXMLTDadosGNRE& g) { return g.dataPagamento(); }},
    {GridId::Guias, "IdentificadorGuia", 'N', 10, RowKind::Sanitized,
     [](TXMLTDadosGNRE& g, const QString& v) { g.setIdentificadorGuia(v); },
     [](const TXMLTDadosGNRE& g) { return g.identificadorGuia(); }},
}};

// The order in which opening fills the grids.
constexpr std::array<GridId, 10> kFillOrder = {GridId::Guias,      GridId::Emitter,         GridId::EmitterId,
                                               GridId::Item,       GridId::Referencia,      GridId::DocumentoOrigem,
                                               GridId::Valor,      GridId::AddresseeId,     GridId::Addressee,
                                               GridId::CampoExtra};

KeyValueRows& RowsOf(BatchGrids& grids, GridId id) {
    switch (id) {
        case GridId::Guias: return grids.guias;
        case GridId::Emitter: return grids.emitter;
        case GridId::EmitterId: return grids.emitterId;
        case GridId::Item: return grids.item;
        case GridId::DocumentoOrigem: return grids.documentoOrigem;
        case GridId::Referencia: return grids.referencia;
        case GridId::Valor: return grids.valor;
        case GridId::Addressee: return grids.addressee;
        case GridId::AddresseeId: return grids.addresseeId;
        case GridId::CampoExtra: return grids.campoExtra;
    }
    throw xml::XmlError("unknown grid");
}

// Where a grid's rows show up for the user: the captions of its tabs.
QString GridCaption(GridId id) {
    switch (id) {
        case GridId::Guias: return QStringLiteral("Guias");
        case GridId::Emitter: return QStringLiteral("ContribuinteEmitente");
        case GridId::EmitterId: return QStringLiteral("ContribuinteEmitente/Identificacao");
        case GridId::Item: return QStringLiteral("ItensGNRE.Item");
        case GridId::DocumentoOrigem: return QStringLiteral("DocumentoOrigem");
        case GridId::Referencia: return QStringLiteral("Referencia");
        case GridId::Valor: return QStringLiteral("Valor");
        case GridId::Addressee: return QStringLiteral("ContribuinteDestinatario");
        case GridId::AddresseeId: return QStringLiteral("ContribuinteDestinatario/Identificacao");
        case GridId::CampoExtra: return QStringLiteral("CampoExtra");
    }
    return QString();
}

// The value to write for `field`, or nothing when the field stays out. A value that does not fit
// its field is written whole all the same and noted in `unfit`.
std::optional<QString> RowValue(KeyValueRows& rows, const BatchField& field, const QLocale& locale, QDate today,
                                std::vector<UnfitValue>& unfit) {
    const QString key = QString::fromLatin1(field.key);
    if (field.rowKind == RowKind::Date) {
        const QString text = rows.value(key);
        // A row of blanks reads as empty, as it looks to the user.
        if (text.trimmed().isEmpty()) {
            return std::nullopt;
        }
        const std::optional<QDate> date = editor::ParseShortDate(text, locale, today);
        if (!date) {
            throw xml::XmlError("not a date: '" + text.toStdString() + "'");
        }
        return editor::StoredDate(*date);
    }
    const editor::FittedValue fitted = editor::FitRow(rows, key, QChar::fromLatin1(field.kind), field.maxLength);
    if (fitted.value.isEmpty()) {
        return std::nullopt;
    }
    if (!fitted.fits()) {
        unfit.push_back(UnfitValue{GridCaption(field.grid), key, fitted, field.maxLength});
    }
    return fitted.value;
}

const QString kVersaoKey = QStringLiteral("Versao");

}  // namespace

std::vector<UnfitValue> ComposeBatch(BatchGrids& grids, gnre::TXMLTLote_GNRE& lote, const QLocale& locale,
                                     QDate today) {
    std::vector<UnfitValue> unfit;
    const editor::FittedValue versao = editor::FitRow(grids.version, kVersaoKey, u'C', 4);
    if (!versao.value.isEmpty()) {
        lote.setVersao(versao.value);
        if (!versao.fits()) {
            unfit.push_back(UnfitValue{QStringLiteral("Versao do lote"), kVersaoKey, versao, 4});
        }
    }
    TXMLTDadosGNRE guia = lote.guias().add();
    for (const BatchField& field : kFields) {
        if (const std::optional<QString> value = RowValue(RowsOf(grids, field.grid), field, locale, today, unfit)) {
            field.write(guia, *value);
        }
    }
    return unfit;
}

QString DescribeUnfitValue(const UnfitValue& unfit) {
    QStringList problems;
    if (unfit.fitted.excess > 0) {
        problems.append(QStringLiteral("tem %1 caracteres, mais que os %2 do campo")
                            .arg(unfit.fitted.value.size())
                            .arg(unfit.maxLength));
    }
    if (!unfit.fitted.foreign.isEmpty()) {
        problems.append(QStringLiteral("tem caracteres que o campo não aceita (%1)").arg(unfit.fitted.foreign));
    }
    return QStringLiteral(" - Aviso: %1, %2: o valor \"%3\" %4; foi gravado como digitado, nada foi cortado. "
                          "Corrija-o se preciso; \"Validar\" mostra o que o esquema da GNRE recusa.")
        .arg(unfit.where, unfit.key, unfit.fitted.value, problems.join(QStringLiteral(" e ")));
}

void FillBatchGrids(BatchGrids& grids, const gnre::TXMLTLote_GNRE& lote) {
    grids.version.setValue(kVersaoKey, lote.versao());
    const TXMLTDadosGNRE guia = lote.guias().item(0);
    for (GridId grid : kFillOrder) {
        for (const BatchField& field : kFields) {
            if (field.grid == grid) {
                RowsOf(grids, grid).setValue(QString::fromLatin1(field.key), field.read(guia));
            }
        }
    }
}

}  // namespace kestrel::marimba
