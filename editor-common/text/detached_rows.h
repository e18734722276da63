#pragma once

#include <QHash>
#include <QStringList>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// A copy of a grid's rows that a fill may write on another thread while the grid stays with
// the window: reads see the copy (the values the grid had, then the writes), and writeTo
// later writes each written key's last value to the grid, in the order the keys were first
// written. It touches no widget.
class DetachedRows : public KeyValueRows {
public:
    explicit DetachedRows(const KeyValueRows& source);

    QString value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    QStringList keys() const override { return keys_; }

    void writeTo(KeyValueRows& target) const;

private:
    QStringList keys_;                  // the source's keys, then keys that writes appended
    QHash<QString, QString> byFolded_;  // case-folded key -> value
    QStringList written_;               // each key as first written, in that order
    QHash<QString, bool> writtenFolded_;
};

}  // namespace kestrel::editor
