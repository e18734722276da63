#pragma once

#include <QTabWidget>

#include "config/config_uf_v100.h"

class QTableView;

namespace kestrel::quillon {

// Beside the configuration's grids, which show the first receita only: "Receitas da UF", one
// line per receita with its courier, aceitaPgPix and tiposGnre, and "Limites da UF", the
// state's qtdMaximas, tiposGnreDaUF and enderecoObr when the answer has them.
class StateSummaryTabs : public QTabWidget {
    Q_OBJECT
public:
    explicit StateSummaryTabs(QWidget* parent = nullptr);

    // Replaces what the tables show by what `config` holds.
    void showConfig(const config_uf_v100::TXMLTConfigUf& config);

private:
    QTableView* revenues_ = nullptr;
    QTableView* state_ = nullptr;
};

}  // namespace kestrel::quillon
