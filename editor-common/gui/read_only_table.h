#pragma once

// A table that shows what an opened file holds beyond the key/value grids (one line per
// guide, per revenue code...): the user reads, selects and copies, never edits. Not a
// key/value grid, so "Limpar Campos" leaves it alone: it always shows the open file.

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QList>
#include <QShortcut>
#include <QStringList>
#include <QTableWidget>
#include <algorithm>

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

inline QTableWidget* NewReadOnlyTable(const QString& objectName, const QStringList& headers,
                                      QWidget* parent) {
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setVisible(false);
    table->setWordWrap(false);  // one line per row; a long text is elided, and copied whole
    table->horizontalHeader()->setStretchLastSection(true);
    CopyCellOnCtrlC(table);
    return table;
}

// Replaces the table's lines; each line gives its cells left to right. Columns take the width
// of their texts, up to kWidestColumn pixels.
inline void SetTableLines(QTableWidget* table, const QList<QStringList>& lines) {
    constexpr int kWidestColumn = 320;
    table->clearContents();
    table->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        for (int column = 0; column < lines[row].size() && column < table->columnCount(); ++column) {
            auto* item = new QTableWidgetItem(lines[row][column]);
            item->setToolTip(lines[row][column]);
            table->setItem(row, column, item);
        }
    }
    table->resizeColumnsToContents();
    for (int column = 0; column < table->columnCount(); ++column) {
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
