/*
 * Builds the tab that lists a result's guides, shows the fields of the selected one and copies two
 * of its values to the clipboard. showResult loads a result into the model and selects a row; from
 * then on the table's current row is the only record of the selection. A change of row, by click
 * or through selectGuide, fills the field table and emits guideSelected, which quiet_ holds back
 * while showResult runs. The copy buttons read the selected row from the model and report the
 * outcome through logLine.
 */
#include "gui/result_guides_tab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/read_only_table.h"
#include "gui/result_guides_model.h"

namespace kestrel::tessera {

namespace {

QPushButton* Button(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    // Sized before the tab is first shown, as the window's own buttons are.
    button->setFixedSize(button->sizeHint().expandedTo(QSize(121, 25)));
    return button;
}

}  // namespace

ResultGuidesTab::ResultGuidesTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheetGuiasResultado"));
    contents_ =
        new QLabel(QStringLiteral("Abra um resultado (TResultLote_GNRE) para ver as suas guias."), this);
    contents_->setObjectName(QStringLiteral("LabelResumoResultado"));
    model_ = new ResultGuidesModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("GridGuiasResultado"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Widths from the first lines only: measuring thousands of guides would stall the window.
    table_->horizontalHeader()->setResizeContentsPrecision(50);
    editor::CopyCellOnCtrlC(table_);
    fields_ = editor::NewReadOnlyTable(QStringLiteral("GridCamposGuia"),
                                       {"Campo da guia selecionada", "Valor"}, this);

    auto* copyLine =
        Button(QStringLiteral("Copiar linha digitável"), QStringLiteral("ButtonCopiarLinhaDigitavel"), this);
    auto* copyPix =
        Button(QStringLiteral("Copiar PIX copia e cola"), QStringLiteral("ButtonCopiarPix"), this);
    connect(copyLine, &QPushButton::clicked, this,
            [this] { copy(QStringLiteral("a linha digitável"), &GuideSummary::linhaDigitavel); });
    connect(copyPix, &QPushButton::clicked, this,
            [this] { copy(QStringLiteral("o texto PIX copia e cola"), &GuideSummary::qrcodePayload); });
    // Created without a parent; addLayout below hands it to the tab's main layout, which then owns
    // it.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyLine);
    buttons->addWidget(copyPix);
    buttons->addStretch(1);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(fields_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(contents_);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // This has to follow setModel, because the view gets a new selection model there and a
    // connection to an earlier one would miss the changes.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!current.isValid()) {
                    return;
                }
                showFields(current.row());
                if (!quiet_) {
                    emit guideSelected(current.row());
                }
            });
}

ResultGuidesView ViewOfResult(const TXMLTResultLote_GNRE& result) {
    return {GuideElements(result), ResultContents(result), ResultNews(result)};
}

// The view must have been made from this same result, since its guides are pointers into that
// result's tree. It is taken by value so that the guides can be moved into the model.
void ResultGuidesTab::showResult(const TXMLTResultLote_GNRE& result, ResultGuidesView view, int selected) {
    quiet_ = true;
    // Set before selectGuide runs, because the row change it triggers makes showFields read from
    // result_ at once.
    result_ = result;
    contents_->setText(view.contents);
    model_->setGuides(result, std::move(view.guides));
    table_->resizeColumnsToContents();
    for (int column = 0; column < model_->columnCount(); ++column) {
        // Caps wide columns at 320 pixels so that a long text does not push the others out of
        // view: a column measured at 500 becomes 320, one at 90 stays 90.
        table_->setColumnWidth(column, std::min(table_->columnWidth(column), 320));
    }
    // Clears the previous guide's fields, which would otherwise remain when the new result has no
    // row at the selected index.
    editor::SetTableLines(fields_, {});
    selectGuide(selected);
    quiet_ = false;
}

void ResultGuidesTab::selectGuide(int index) {
    if (index >= 0 && index < model_->rowCount()) {
        table_->setCurrentIndex(model_->index(index, 0));
    }
}

int ResultGuidesTab::selectedGuide() const {
    return table_->currentIndex().isValid() ? table_->currentIndex().row() : -1;
}

void ResultGuidesTab::showFields(int index) {
    QList<QStringList> lines;
    // The row number is used here as a position in resultado(), while the table's rows come from
    // the view's guides, so both must list the guides in the same order.
    if (result_ && index < result_->resultado().count()) {
        for (const GuideField& field : EveryGuideField(result_->resultado().item(index))) {
            lines.append({field.path, field.value});
        }
    }
    editor::SetTableLines(fields_, std::move(lines));
}

// The pointer to member lets both buttons share this method: each passes the GuideSummary text it
// wants, and the selection check, the empty case and the log line stay the same.
void ResultGuidesTab::copy(const QString& what, QString GuideSummary::*field) {
    const int index = selectedGuide();
    if (index < 0 || index >= model_->guideCount()) {
        emit logLine(
            QStringLiteral(" - Selecione uma guia na aba \"Guias do resultado\" para copiar %1.").arg(what));
        return;
    }
    // Copied rather than held by reference, because the model reuses one summary for whichever row
    // is read next.
    const GuideSummary guide = model_->guide(index);
    const QString text = guide.*field;
    // "a linha digitável" -> "linha digitável"
    const QString name = what.mid(what.indexOf(u' ') + 1);
    // Leaves the clipboard as it was when the guide lacks the value, and logs its situação
    // instead.
    if (text.isEmpty()) {
        emit logLine(QStringLiteral(" - A guia %1 não tem %2 (situação %3); nada foi copiado.")
                         .arg(QString::number(guide.number), name, guide.situacao));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    // Passing all three values in one arg call fills the places in a single pass, so a copied text
    // that itself contains something like %1 is logged unchanged.
    emit logLine(QStringLiteral(" - Copiado para a área de transferência: %1 da guia %2, %3")
                     .arg(name, QString::number(guide.number), text));
}

}  // namespace kestrel::tessera
