#pragma once

#include <QHash>
#include <QStringList>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// Stands in for the rows of a grid while many values are written to it: it
// keeps the writes and, when it goes out of scope, writes each key's last
// value to the grid once, in the order the keys were first written. Reads see
// the kept values. Filling a grid from a result of thousands of guides then
// costs one grid write per row instead of one per guide and row. Leaving the
// scope through an exception applies the writes made so far, as direct writes
// would have left them.
class StagedRows : public KeyValueRows {
public:
    explicit StagedRows(KeyValueRows& target) : target_(target) {}
    ~StagedRows() override;
    StagedRows(const StagedRows&) = delete;
    StagedRows& operator=(const StagedRows&) = delete;

    QString value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    QStringList keys() const override;

private:
    KeyValueRows& target_;
    QStringList written_;               // each key as first written, in that order
    QHash<QString, QString> byFolded_;  // case-folded key -> last value
};

}  // namespace kestrel::editor
