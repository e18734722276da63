#pragma once

#include <QAbstractTableModel>
#include <optional>
#include <vector>

#include "result/result_guides.h"

namespace kestrel::tessera {

// The guides of a result as the "Guias do resultado" list shows them, one row per guide. A model
// rather than a cell per value, and one that reads each guide's line from the result's tree as the
// line is shown, so that listing thousands of guides costs the window nothing but the rows in view
// and holds no copy of their values.
class ResultGuidesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column titles, left to right.
    static const QStringList kColumns;

    using QAbstractTableModel::QAbstractTableModel;

    // Lists `guides`, guia elements of `result` (GuideElements), which the model keeps alive.
    void setGuides(const TXMLTResultLote_GNRE& result, std::vector<xmlNodePtr> guides);
    int guideCount() const { return int(guides_.size()); }
    // The line of guide `index` (0-based, within guideCount()).
    const GuideSummary& guide(int index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::optional<TXMLResultado> resultado_;  // the guides' parent; keeps the tree alive
    std::vector<xmlNodePtr> guides_;
    // The line read last: a view asks for each column of a line in turn.
    mutable int summarized_ = -1;
    mutable GuideSummary summary_;
};

}  // namespace kestrel::tessera
