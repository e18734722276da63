#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "result/lote_gnre_result_v200.h"
#include "result/result_guides.h"

class QLabel;
class QTableView;

namespace kestrel::tessera {

class ResultGuidesModel;

// What the tab shows of one result, made from it where the grids are filled (on a worker for a
// large file), so that the window only lays it out.
struct ResultGuidesView {
    std::vector<xmlNodePtr> guides;  // GuideElements
    QString contents;                // ResultContents
    QList<NewsItem> news;
};
ResultGuidesView ViewOfResult(const TXMLTResultLote_GNRE& result);

// The "Guias do resultado" tab: one line per guide of the open result (situação, UF, receita,
// valor, vencimento, nosso número, linha digitável, PIX copia e cola and the reasons of a
// refusal), the line of what else the result holds, every value of the selected guide, and
// buttons that copy its linha digitável and PIX text.
class ResultGuidesTab : public QWidget {
    Q_OBJECT
public:
    explicit ResultGuidesTab(QWidget* parent = nullptr);

    // Shows `result` as `view` describes it, with `selected` (0-based; the last guide is what the
    // grids hold after an open) selected without guideSelected being emitted.
    void showResult(const TXMLTResultLote_GNRE& result, ResultGuidesView view, int selected);
    // Selects a guide as a click on its line does. Index outside the lines: nothing.
    void selectGuide(int index);
    int selectedGuide() const;

signals:
    // The user chose another guide (0-based).
    void guideSelected(int index);
    // A line for the window's log (" - ..." included).
    void logLine(const QString& text);

private:
    void showFields(int index);
    // Copies `field` of the selected guide; `what` names it in the log ("a linha digitável").
    void copy(const QString& what, QString GuideSummary::*field);

    std::optional<TXMLTResultLote_GNRE> result_;
    ResultGuidesModel* model_ = nullptr;
    QLabel* contents_ = nullptr;
    QTableView* table_ = nullptr;
    QTableView* fields_ = nullptr;
    bool quiet_ = false;  // selection changes made by showResult
};

}  // namespace kestrel::tessera
