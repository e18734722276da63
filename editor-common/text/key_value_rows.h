#pragma once

#include <QString>
#include <QStringList>

namespace kestrel::editor {

// Rows of fixed keys with editable values, as the editors' grids hold them.
// Keys compare ignoring case; an absent key reads as the empty text and
// writing one appends a row.
class KeyValueRows {
public:
    virtual ~KeyValueRows() = default;
    virtual QString value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QString& value) = 0;
    virtual QStringList keys() const = 0;
};

}  // namespace kestrel::editor
