/*
 * Shows a configuration as two read-only tables, one for its receitas and one for the state's own
 * values. The constructor fixes the columns, and showConfig turns the summaries from
 * config_summary.h into lines of text for them.
 */
#include "gui/state_summary_tabs.h"

#include <QTableView>

#include "config/config_summary.h"
#include "gui/read_only_table.h"

namespace kestrel::quillon {

StateSummaryTabs::StateSummaryTabs(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("PageControlResumoUf"));
    revenues_ = editor::NewReadOnlyTable(
        QStringLiteral("GridReceitasUf"),
        {"Receita", "Descrição", "Courier", "Aceita PIX (aceitaPgPix)", "Tipos de GNRE (tiposGnre)"}, this);
    state_ =
        editor::NewReadOnlyTable(QStringLiteral("GridLimitesUf"), {"Campo", "Valor", "Significado"}, this);
    addTab(revenues_, QStringLiteral("Receitas da UF"));
    addTab(state_, QStringLiteral("Limites da UF"));
}

// Cells are matched to columns by position, so each list must follow the header order given in the
// constructor. Both tables are set even when a summary is empty, so nothing from the previous
// response remains.
void StateSummaryTabs::showConfig(const config_uf_v100::TXMLTConfigUf& config) {
    QList<QStringList> revenues;
    for (const RevenueSummary& revenue : SummarizeRevenues(config)) {
        revenues.append(
            {revenue.codigo, revenue.descricao, revenue.courier, revenue.aceitaPgPix, revenue.tiposGnre});
    }
    editor::SetTableLines(revenues_, std::move(revenues));
    QList<QStringList> values;
    for (const StateValue& value : StateValues(config)) {
        values.append({value.campo, value.valor, value.significado});
    }
    editor::SetTableLines(state_, std::move(values));
}

}  // namespace kestrel::quillon
