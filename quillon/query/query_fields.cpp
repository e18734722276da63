#include "query/query_fields.h"

#include "text/sanitize_value.h"

namespace kestrel::quillon {

namespace {
const QString kAmbiente = QStringLiteral("Ambiente");
const QString kUf = QStringLiteral("Uf");
const QString kCourier = QStringLiteral("Courier");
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
        query.receita().setCourier(grids.receita.value(kCourier));
    }
}

void FillQueryGrids(QueryGrids& grids, const consulta_config_uf_v100::TXMLTConsultaConfigUf& query) {
    grids.header.setValue(kAmbiente, query.ambiente());
    grids.header.setValue(kUf, query.uf());
    grids.receita.setValue(kCourier, query.receita().courier());
}

QString SuggestedQueryFileName(const consulta_config_uf_v100::TXMLTConsultaConfigUf* query) {
    QString prefix;
    if (query != nullptr) {
        for (const QChar c : query->uf()) {
            if (c.isLetterOrNumber() && c.unicode() < 128) {
                prefix.append(c);
            }
        }
    }
    return prefix + QStringLiteral("-ped-consConfigUF-GNRE.xml");
}

}  // namespace kestrel::quillon
