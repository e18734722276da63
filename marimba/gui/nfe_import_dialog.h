// "Importar NF-e": the table of what the chosen NF-e make due, before anything reaches the batch
// grids. One row per guide (or guide waiting for a choice, invoice without a guide, or invoice
// given again): NF-e, state, tax, value, receita, document type, status and what is missing. A
// missing field the
// state's kept rules list codes for is chosen in its row; "Agrupar por UF" makes one guide per
// state and tax where the state allows; "Buscar configurações das UFs" asks GnreConfigUF for the
// states that have no kept rules, with the certificate row given; "Adicionar ao lote" hands the ready guides
// to the window. Each row's tooltip says where its values came from.
#pragma once

#include <QDialog>

#include <string>

#include "batch/nfe_guides.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrel::marimba {

class NfeImportDialog : public QDialog {
    Q_OBJECT
public:
    NfeImportDialog(NfeImport import, QWidget* parent);

    NfeImport& import() { return import_; }
    // Shows the rows again, after the rules or a choice changed.
    void refresh();
    // While states are fetched: the fetch button is off and says so.
    void setFetching(bool fetching);

signals:
    // `certificateRow`: the store's row to present, -1 the library's usual choice.
    void fetchRequested(const QStringList& ufs, int ambiente, int certificateRow);
    void ambienteChanged(int ambiente);
    void addRequested();

private:
    void choiceMade(const NfeChoiceSlot& slot, const QString& value);

    NfeImport import_;
    QTableWidget* table_ = nullptr;
    QComboBox* ambiente_ = nullptr;
    QSpinBox* certificate_ = nullptr;
    QCheckBox* grouping_ = nullptr;
    QPushButton* fetch_ = nullptr;
    QPushButton* add_ = nullptr;
    QLabel* summary_ = nullptr;
    bool fetching_ = false;
};

}  // namespace kestrel::marimba
