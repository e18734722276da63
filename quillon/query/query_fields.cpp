/*
 * Moves a query between the two grids and the typed XML query, and derives a file name from its
 * state code. Composing lets SanitizeValue rework a row in place and then rereads that row, so the
 * document gets what the grid shows; filling goes the other way without sanitizing. The two are
 * not exact inverses: composing never writes the courier attribute, while filling can still read a
 * code from it.
 */
#include "query/query_fields.h"

#include "text/sanitize_value.h"

namespace kestrel::quillon {

namespace {
const QString kAmbiente = QStringLiteral("Ambiente");
const QString kUf = QStringLiteral("Uf");
const QString kCourier = QStringLiteral("Courier");
// The code as the text of receita, or as an older editor wrote it, in courier.
QString RevenueCode(const consulta_config_uf_v100::TXMLReceita& receita) {
    const QString text = receita.text();
    if (!text.isEmpty()) {
        return text;
    }
    const QString courier = receita.courier();
    // An empty attribute skips the loop and comes back empty; "100056" passes whole.
    for (const QChar c : courier) {
        if (c < u'0' || c > u'9') {
            return QString();  // S or N: the attribute's own meaning, not a code
        }
    }
    return courier;
}

}  // namespace

void ComposeConfigQuery(QueryGrids& grids, consulta_config_uf_v100::TXMLTConsultaConfigUf& query) {
    using editor::SanitizeValue;
    if (SanitizeValue(grids.header, kAmbiente, u'N', 1)) {
        query.setAmbiente(grids.header.value(kAmbiente));
    }
    if (SanitizeValue(grids.header, kUf, u'C', 2)) {
        query.setUf(grids.header.value(kUf));
    }
    if (SanitizeValue(grids.receita, kCourier, u'N', 6)) {
        query.receita().setText(grids.receita.value(kCourier));
    }
}

void FillQueryGrids(QueryGrids& grids, const consulta_config_uf_v100::TXMLTConsultaConfigUf& query) {
    grids.header.setValue(kAmbiente, query.ambiente());
    grids.header.setValue(kUf, query.uf());
    grids.receita.setValue(kCourier, RevenueCode(query.receita()));
}

QString SuggestedQueryFileName(const consulta_config_uf_v100::TXMLTConsultaConfigUf* query) {
    QString prefix;
    if (query != nullptr) {
        for (const QChar c : query->uf()) {
            // Both tests are needed: é is a letter but not ASCII, "/" is ASCII but no letter.
            if (c.isLetterOrNumber() && c.unicode() < 128) {
                prefix.append(c);
            }
        }
    }
    return prefix + QStringLiteral("-ped-consConfigUF-GNRE.xml");
}

}  // namespace kestrel::quillon
