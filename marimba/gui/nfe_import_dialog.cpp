/*
 * Builds the import dialog once, then redraws its table, summary and button states from the
 * NfeImport it owns. User input goes into that object first, and refresh() derives what is shown
 * from it, so the table can be thrown away and rebuilt at any time. Fetching rules and adding
 * guides are left to the receivers of the signals. A receiver that fetches calls setFetching()
 * before and after, and calls refresh() when it has changed the rules.
 */
#include "gui/nfe_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kestrel::marimba {
namespace {

const QStringList kColumns{QStringLiteral("NF-e"),     QStringLiteral("UF"),
                           QStringLiteral("Imposto"),  QStringLiteral("Valor"),
                           QStringLiteral("Receita"),  QStringLiteral("Tipo de documento"),
                           QStringLiteral("Situação"), QStringLiteral("O que falta")};
// Zero-based index of "O que falta" in kColumns, where refresh() puts the combo box. It has to
// follow any reordering of the columns.
constexpr int kMissingColumn = 7;

// One text per entry of kColumns, in the same order: refresh() uses the position in this list as
// the column number.
QStringList Texts(const NfeImportRow& row) {
    return {row.nfe, row.uf, row.tax, row.value, row.receita, row.documentType, row.status, row.missing};
}

}  // namespace

NfeImportDialog::NfeImportDialog(NfeImport import, QWidget* parent)
    : QDialog(parent), import_(std::move(import)) {
    setObjectName(QStringLiteral("DialogImportarNfe"));
    setWindowTitle(QStringLiteral("Importar NF-e"));
    table_ = new QTableWidget(0, static_cast<int>(kColumns.size()), this);
    table_->setObjectName(QStringLiteral("TabelaNfe"));
    table_->setHorizontalHeaderLabels(kColumns);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->horizontalHeader()->setStretchLastSection(true);
    ambiente_ = new QComboBox(this);
    ambiente_->setObjectName(QStringLiteral("ComboAmbienteNfe"));
    ambiente_->addItem(QStringLiteral("2 - homologação"), 2);
    ambiente_->addItem(QStringLiteral("1 - produção"), 1);
    // Index and code run in opposite order: code 2 sits at index 0 and code 1 at index 1, and any
    // code but 1 shows as index 0. No signal handler is connected yet, so this emits no
    // ambienteChanged.
    ambiente_->setCurrentIndex(import_.ambiente() == 1 ? 1 : 0);
    certificate_ = new QSpinBox(this);
    certificate_->setObjectName(QStringLiteral("SpinCertificadoNfe"));
    // The special text shows only at the range's minimum, so -1 must stay the lower bound for
    // "padrão" to appear.
    certificate_->setRange(-1, 999);
    certificate_->setValue(-1);
    certificate_->setSpecialValueText(QStringLiteral("padrão (DefCertificado.res)"));
    certificate_->setToolTip(
        QStringLiteral("Linha do certificado do cliente (kestrel certificados listar) para a "
                       "busca no GnreConfigUF"));
    grouping_ = new QCheckBox(QStringLiteral("Agrupar por UF"), this);
    grouping_->setObjectName(QStringLiteral("CheckAgruparUf"));
    grouping_->setToolTip(
        QStringLiteral("Uma guia do tipo 1 (vários documentos de origem) por UF e imposto, "
                       "onde a configuração da UF aceita"));
    fetch_ = new QPushButton(QStringLiteral("Buscar configurações das UFs"), this);
    fetch_->setObjectName(QStringLiteral("ButtonBuscarConfigUf"));
    add_ = new QPushButton(QStringLiteral("Adicionar ao lote"), this);
    add_->setObjectName(QStringLiteral("ButtonAdicionarGuias"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancelarImportacao"));
    // Enter in a choice of the table confirms that choice, never a button of the dialog.
    for (QPushButton* button : {fetch_, add_, cancel}) {
        button->setAutoDefault(false);
    }
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LabelImportacaoNfe"));
    summary_->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Ambiente:"), this));
    buttons->addWidget(ambiente_);
    buttons->addWidget(new QLabel(QStringLiteral("Certificado:"), this));
    buttons->addWidget(certificate_);
    buttons->addWidget(fetch_);
    buttons->addWidget(grouping_);
    buttons->addStretch(1);
    buttons->addWidget(add_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    resize(1000, 360);

    connect(fetch_, &QPushButton::clicked, this, [this] {
        QStringList ufs;
        for (const auto& uf : import_.statesWithoutRules()) {
            ufs << QString::fromStdString(uf);
        }
        emit fetchRequested(ufs, import_.ambiente(), certificate_->value());
    });
    // The new value is stored before the signal goes out, so a receiver that reads import()
    // already sees it. The table is not redrawn here.
    connect(ambiente_, &QComboBox::currentIndexChanged, this, [this] {
        import_.setAmbiente(ambiente_->currentData().toInt());
        emit ambienteChanged(import_.ambiente());
    });
    // Grouping changes which rows exist, so the table is rebuilt at once; the check box lies
    // outside it and survives.
    connect(grouping_, &QCheckBox::toggled, this, [this](bool grouped) {
        import_.setGrouping(grouped ? nfe_import::Grouping::ByState : nfe_import::Grouping::ByInvoice);
        refresh();
    });
    connect(add_, &QPushButton::clicked, this, [this] { emit addRequested(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because refresh() uses the table, the summary and both buttons.
    refresh();
}

// Starts from an empty table, so a row whose choice is settled keeps no combo box from the
// previous pass.
void NfeImportDialog::refresh() {
    const std::vector<NfeImportRow> rows = import_.rows();
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows.size()));
    int ready = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const NfeImportRow& row = rows[static_cast<std::size_t>(r)];
        // Compared with the exact status text: if NfeImport worded it differently, the count would
        // stay 0 and "Adicionar ao lote" disabled.
        ready += row.status == QStringLiteral("pronta") ? 1 : 0;
        const QStringList texts = Texts(row);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setToolTip(row.origins.isEmpty() ? texts[c] : row.origins);
            table_->setItem(r, c, item);
        }
        if (row.choice) {
            auto* choice = new QComboBox(table_);
            choice->setObjectName(QStringLiteral("EscolhaNfe%1").arg(r));
            choice->setEditable(true);
            choice->addItems(row.choice->options);
            // Adding options to an empty combo box selects the first one. Index -1 undoes that, so
            // nothing looks chosen and the placeholder shows.
            choice->setCurrentIndex(-1);
            choice->lineEdit()->setPlaceholderText(row.missing);
            choice->setToolTip(row.missing);
            // Copied because `rows` is gone by the time the user picks a value.
            const NfeChoiceSlot slot = *row.choice;
            // textActivated fires only on a user's action, so filling the combo box above records
            // no choice.
            connect(choice, &QComboBox::textActivated, this,
                    [this, slot](const QString& value) { choiceMade(slot, value); });
            table_->setCellWidget(r, kMissingColumn, choice);
        }
    }
    table_->resizeColumnsToContents();
    const auto missing = import_.statesWithoutRules();
    QString states;
    for (const auto& uf : missing) {
        states += (states.isEmpty() ? "" : ", ") + QString::fromStdString(uf);
    }
    // With 2 ready guides and no rules for BA and RJ, the text starts "2 guia(s) prontas. Sem
    // configuração guardada: BA, RJ".
    summary_->setText(QStringLiteral("%1 guia(s) prontas.").arg(ready) +
                      (missing.empty() ? QString()
                                       : QStringLiteral(" Sem configuração guardada: %1 (valem os padrões, "
                                                        "ditos no log).")
                                             .arg(states)));
    fetch_->setEnabled(!fetching_ && !missing.empty());
    add_->setEnabled(!fetching_ && ready > 0);
}

// The flag is set before refresh(), which reads it to enable the buttons. A fetch that fails must
// also end with false, or both buttons stay off.
void NfeImportDialog::setFetching(bool fetching) {
    fetching_ = fetching;
    fetch_->setText(fetching ? QStringLiteral("Buscando...")
                             : QStringLiteral("Buscar configurações das UFs"));
    refresh();
}

// Blank text is ignored and leaves the field open; " 100099 " is stored as "100099". The value is
// recorded at once under the slot's state and key, and only the redraw waits for the event loop.
void NfeImportDialog::choiceMade(const NfeChoiceSlot& slot, const QString& value) {
    if (value.trimmed().isEmpty()) {
        return;
    }
    import_.choose(slot.uf, slot.key, value.trimmed().toStdString());
    // The table is made again from the new choice: the combo box that sent this goes with it.
    QMetaObject::invokeMethod(this, &NfeImportDialog::refresh, Qt::QueuedConnection);
}

}  // namespace kestrel::marimba
