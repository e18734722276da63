/*
 * Carries values between the query tab's two grids and the query document, and derives the file
 * name for saving. Composing sanitizes each row in place, then writes what is left and collects
 * the notes. Filling goes the other way and also sorts out older files that kept the revenue code
 * in the courier attribute; composing again from those grids writes the code as the text of
 * receita.
 */
#include "query/query_fields.h"

#include "text/sanitized_field.h"

namespace kestrel::quillon {

namespace {

using editor::FieldRule;

const QString kAmbiente = QStringLiteral("Ambiente");
const QString kUf = QStringLiteral("Uf");
const QString kTiposGnre = QStringLiteral("TiposGnre");
const QString kCourier = QStringLiteral("Courier");
const QString kCourierAttribute = QStringLiteral("AtributoCourier");

const FieldRule kAmbienteRule{u'N', 1, QStringLiteral("[12]"), QStringLiteral("1 produção ou 2 homologação")};
const FieldRule kUfRule{u'C', 2, QStringLiteral("[A-Z]{2}"),
                        QStringLiteral("a sigla da UF, duas letras maiúsculas")};
const FieldRule kRevenueRule{u'N', 6, QStringLiteral("[0-9]{6}"),
                             QStringLiteral("o código da receita, 6 dígitos")};
const FieldRule kFlagRule{u'C', 1, QStringLiteral("[SN]"), QStringLiteral("S ou N")};

// True for an empty text as well, so callers that care must test for that themselves. Only ASCII 0
// to 9 count, not the digits of other scripts.
bool AllDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The code as the text of receita, or as an older editor wrote it, in courier.
QString RevenueCode(const consulta_config_uf_v100::TXMLReceita& receita) {
    const QString text = receita.text();
    if (!text.isEmpty()) {
        return text;
    }
    // S or N is the attribute's own meaning, not a code.
    return AllDigits(receita.courier()) ? receita.courier() : QString();
}

// The courier attribute in its own meaning (S or N as stored); empty when it holds an older editor's code.
QString CourierFlag(const consulta_config_uf_v100::TXMLReceita& receita) {
    const QString courier = receita.courier();
    // Both conditions are needed: with no text, courier "100056" is a code and gives an empty
    // flag, while "S" stays "S". Once receita has a text, courier is returned as stored, even if
    // it is all digits.
    return receita.text().isEmpty() && !courier.isEmpty() && AllDigits(courier) ? QString() : courier;
}

// Sanitizes one row; its notes go to `notes`. Whether to write it.
bool Sanitized(editor::KeyValueRows& rows, const QString& key, const FieldRule& rule, QStringList& notes) {
    const editor::SanitizedField field = editor::SanitizeField(rows, key, rule);
    notes += field.notes;
    return field.write;
}

}  // namespace

QStringList ComposeConfigQuery(QueryGrids& grids, consulta_config_uf_v100::TXMLTConsultaConfigUf& query) {
    QStringList notes;
    // Sanitizing must come before value(), which then reads the row as the rule left it, not as it
    // was typed.
    if (Sanitized(grids.header, kAmbiente, kAmbienteRule, notes)) {
        query.setAmbiente(grids.header.value(kAmbiente));
    }
    if (Sanitized(grids.header, kUf, kUfRule, notes)) {
        query.setUf(grids.header.value(kUf));
    }
    if (Sanitized(grids.receita, kCourier, kRevenueRule, notes)) {
        query.receita().setText(grids.receita.value(kCourier));
    }
    if (Sanitized(grids.receita, kCourierAttribute, kFlagRule, notes)) {
        query.receita().setCourier(grids.receita.value(kCourierAttribute));
    }
    if (Sanitized(grids.header, kTiposGnre, kFlagRule, notes)) {
        query.setTiposGnre(grids.header.value(kTiposGnre));
    }
    return notes;
}

void FillQueryGrids(QueryGrids& grids, const consulta_config_uf_v100::TXMLTConsultaConfigUf& query) {
    grids.header.setValue(kAmbiente, query.ambiente());
    grids.header.setValue(kUf, query.uf());
    grids.header.setValue(kTiposGnre, query.tiposGnre());
    grids.receita.setValue(kCourier, RevenueCode(query.receita()));
    grids.receita.setValue(kCourierAttribute, CourierFlag(query.receita()));
}

QString SuggestedQueryFileName(const consulta_config_uf_v100::TXMLTConsultaConfigUf* query) {
    QString prefix;
    if (query != nullptr) {
        for (const QChar c : query->uf()) {
            // The limit of 128 is needed because isLetterOrNumber also accepts accented letters.
            // "B/A" gives "BA", and a code with no ASCII letter or digit gives the bare suffix.
            if (c.isLetterOrNumber() && c.unicode() < 128) {
                prefix.append(c);
            }
        }
    }
    return prefix + QStringLiteral("-ped-consConfigUF-GNRE.xml");
}

}  // namespace kestrel::quillon
