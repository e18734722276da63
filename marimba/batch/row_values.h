#pragma once

#include <QStringList>

#include "text/key_value_rows.h"

namespace kestrel::marimba {

// The rows of one grid kept apart from any widget: the rows of a guide, an item, a valor or a
// campo extra while the grid shows another one. Keys compare ignoring case, as in a grid.
//
// A batch holds one of these per grid of each of its guides, items, valores and campos extras:
// thousands in a large batch. So the keys are the list they were made with, shared by every
// RowValues made from it, and the values a list beside them; a grid has a few dozen rows, few
// enough to look a key up by walking them.
class RowValues : public editor::KeyValueRows {
public:
    RowValues() = default;
    // Rows with these keys (each once, ignoring case), all values empty.
    explicit RowValues(const QStringList& keys);

    QString value(const QString& key) const override;
    void setValue(const QString& key, const QString& value) override;
    QStringList keys() const override { return keys_; }

    // Whether every value is empty or blank: such rows write nothing into a message.
    bool allBlank() const;

private:
    qsizetype indexOf(const QString& key) const;

    QStringList keys_;
    QStringList values_;  // values_[i] is the value of keys_[i]
};

// Writes every row of `from` into `to`, key by key.
void CopyRows(const editor::KeyValueRows& from, editor::KeyValueRows& to);

}  // namespace kestrel::marimba
