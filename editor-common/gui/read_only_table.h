#pragma once

// A table that shows what an opened file holds beyond the key/value grids (one line per
// guide, per revenue code...): the user reads, selects and copies, never edits. Not a
// key/value grid, so "Limpar Campos" leaves it alone: it always shows the open file.

#include <QAbstractTableModel>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QList>
#include <QShortcut>
#include <QStringList>
#include <QTableView>
#include <algorithm>
#include <utility>

namespace kestrel::editor {

// Ctrl+C copies the cell in focus, as in a spreadsheet.
inline void CopyCellOnCtrlC(QAbstractItemView* view) {
    auto* copy = new QShortcut(QKeySequence::Copy, view, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QShortcut::activated, view, [view] {
        if (view->currentIndex().isValid()) {
            QGuiApplication::clipboard()->setText(view->currentIndex().data().toString());
        }
    });
}

// The lines of a read-only table: each cell's text (shown, and its tip) held once, in the line's
// list, instead of in an item per cell that a QTableWidget makes; a configuration of thousands of
// revenue codes shows them for a tenth of the memory.
class TableLinesModel : public QAbstractTableModel {
public:
    TableLinesModel(QStringList headers, QObject* parent)
        : QAbstractTableModel(parent), headers_(std::move(headers)) {}

    void setLines(QList<QStringList> lines) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(lines_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(headers_.size());
    }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole) ||
            index.row() >= lines_.size() || index.column() >= lines_[index.row()].size()) {
            return QVariant();
        }
        return lines_[index.row()][index.column()];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= headers_.size()) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        return headers_[section];
    }

private:
    QStringList headers_;
    QList<QStringList> lines_;
};

inline QTableView* NewReadOnlyTable(const QString& objectName, const QStringList& headers, QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setObjectName(objectName);
    table->setModel(new TableLinesModel(headers, table));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->setWordWrap(false);  // one line per row; a long text is elided, and copied whole
    table->horizontalHeader()->setStretchLastSection(true);
    CopyCellOnCtrlC(table);
    return table;
}

// Replaces the lines of a table made by NewReadOnlyTable; each line gives its cells left to right.
// Columns take the width of their texts, up to kWidestColumn pixels.
inline void SetTableLines(QTableView* table, QList<QStringList> lines) {
    constexpr int kWidestColumn = 320;
    auto* model = static_cast<TableLinesModel*>(table->model());
    model->setLines(std::move(lines));
    table->resizeColumnsToContents();
    for (int column = 0; column < model->columnCount(); ++column) {
        table->setColumnWidth(column, std::min(table->columnWidth(column), kWidestColumn));
    }
}

// The texts of every line of a table's model, for tests and copies.
inline QList<QStringList> TableLines(const QAbstractItemModel& model) {
    QList<QStringList> lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model.columnCount(); ++column) {
            cells.append(model.index(row, column).data().toString());
        }
        lines.append(cells);
    }
    return lines;
}
inline QList<QStringList> TableLines(const QAbstractItemView& table) {
    return TableLines(*table.model());
}

}  // namespace kestrel::editor
