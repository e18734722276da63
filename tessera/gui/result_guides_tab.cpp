#include "gui/result_guides_tab.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/read_only_table.h"

namespace kestrel::tessera {

namespace {

const QStringList kColumns{"Guia",
                           "Situação",
                           "UF",
                           "Receita",
                           "Valor",
                           "Vencimento",
                           "Nosso número",
                           "Linha digitável",
                           "PIX copia e cola",
                           "Motivos da rejeição"};

QStringList Line(const GuideSummary& guide) {
    return {QString::number(guide.number),
            guide.situacao,
            guide.uf,
            guide.receita,
            guide.valor,
            guide.vencimento,
            guide.nossoNumero,
            guide.linhaDigitavel,
            guide.qrcodePayload,
            guide.motivos.join(QStringLiteral("; "))};
}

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
    table_ = editor::NewReadOnlyTable(QStringLiteral("GridGuiasResultado"), kColumns, this);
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

    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row == previous || row < 0) {
            return;
        }
        showFields(row);
        if (!quiet_) {
            emit guideSelected(row);
        }
    });
}

void ResultGuidesTab::showResult(const TXMLTResultLote_GNRE& result, int selected) {
    quiet_ = true;
    result_ = result;
    guides_ = SummarizeGuides(result);
    contents_->setText(ResultContents(result));
    QList<QStringList> lines;
    for (const GuideSummary& guide : guides_) {
        lines.append(Line(guide));
    }
    table_->setCurrentCell(-1, -1);
    editor::SetTableLines(table_, lines);
    editor::SetTableLines(fields_, {});
    if (selected >= 0 && selected < guides_.size()) {
        table_->setCurrentCell(selected, 0);
    }
    quiet_ = false;
}

void ResultGuidesTab::selectGuide(int index) {
    if (index >= 0 && index < table_->rowCount()) {
        table_->setCurrentCell(index, 0);
    }
}

int ResultGuidesTab::selectedGuide() const {
    return table_->currentRow();
}

void ResultGuidesTab::showFields(int index) {
    QList<QStringList> lines;
    if (result_ && index < result_->resultado().count()) {
        for (const GuideField& field : EveryGuideField(result_->resultado().item(index))) {
            lines.append({field.path, field.value});
        }
    }
    editor::SetTableLines(fields_, lines);
}

void ResultGuidesTab::copy(const QString& what, QString GuideSummary::*field) {
    const int index = selectedGuide();
    if (index < 0 || index >= guides_.size()) {
        emit logLine(
            QStringLiteral(" - Selecione uma guia na aba \"Guias do resultado\" para copiar %1.").arg(what));
        return;
    }
    const GuideSummary& guide = guides_[index];
    const QString text = guide.*field;
    // "a linha digitável" -> "linha digitável"
    const QString name = what.mid(what.indexOf(u' ') + 1);
    if (text.isEmpty()) {
        emit logLine(QStringLiteral(" - A guia %1 não tem %2 (situação %3); nada foi copiado.")
                         .arg(QString::number(guide.number), name, guide.situacao));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    emit logLine(QStringLiteral(" - Copiado para a área de transferência: %1 da guia %2, %3")
                     .arg(name, QString::number(guide.number), text));
}

}  // namespace kestrel::tessera
