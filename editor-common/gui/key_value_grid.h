#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTableWidget>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// A two-column grid of fixed keys and editable values under the title row
// "Key"/"Value". Keys are read ignoring case; writing a key the grid lacks
// appends a row. The user edits values only.
//
// A cell shows at most kShownValueLength characters of its value (then "…"): laying out a value
// of megabytes at every repaint would freeze the window. The value itself is kept whole.
class KeyValueGrid : public QTableWidget, public KeyValueRows {
    Q_OBJECT
public:
    using Rows = QList<QPair<QString, QString>>;
    static constexpr int kShownValueLength = 1000;

    // What a cell shows of a value.
    static QString shownText(const QString& value);

    // Rows with these keys, all values empty.
    static Rows emptyRows(const QStringList& keys);

    KeyValueGrid(const QString& objectName, const Rows& rows, QWidget* parent = nullptr);

    QString value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    QStringList keys() const override;

    void setKeyColumnWidth(int width);

private:
    int rowOf(const QString& key) const;
    void appendRow(const QString& key, const QString& value);

    // Row of each key, by its case-folded form: filling a grid takes one look-up per value, however
    // many rows it has. Rows are only ever appended and keys never change.
    QHash<QString, int> rowByFoldedKey_;
};

}  // namespace kestrel::editor
