#pragma once

#include <QAbstractTableModel>
#include <QList>

#include "result/result_guides.h"

namespace kestrel::tessera {

// The guides of a result as the "Guias do resultado" list shows them, one row per guide. A model
// rather than a cell per value, so that listing thousands of guides costs the window nothing but
// the rows in view.
class ResultGuidesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The column titles, left to right.
    static const QStringList kColumns;

    using QAbstractTableModel::QAbstractTableModel;

    void setGuides(QList<GuideSummary> guides);
    const QList<GuideSummary>& guides() const { return guides_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<GuideSummary> guides_;
};

}  // namespace kestrel::tessera
