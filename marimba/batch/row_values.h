#pragma once

#include <QHash>
#include <QStringList>

#include "text/key_value_rows.h"

namespace kestrel::marimba {

// The rows of one grid kept apart from any widget: the rows of a guide, an item, a valor or a
// campo extra while the grid shows another one. Keys compare ignoring case, as in a grid.
class RowValues : public editor::KeyValueRows {
public:
    RowValues() = default;
    // Rows with these keys, all values empty.
    explicit RowValues(const QStringList& keys);

    QString value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    QStringList keys() const override { return keys_; }

    // Whether every value is empty or blank: such rows write nothing into a message.
    bool allBlank() const;

private:
    QStringList keys_;
    QHash<QString, QString> byFolded_;
};

// Writes every row of `from` into `to`, key by key.
void CopyRows(const editor::KeyValueRows& from, editor::KeyValueRows& to);

}  // namespace kestrel::marimba
