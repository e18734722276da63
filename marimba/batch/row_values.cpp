#include "batch/row_values.h"

namespace kestrel::marimba {

RowValues::RowValues(const QStringList& keys) {
    for (const QString& key : keys) {
        setValue(key, QString());
    }
}

QString RowValues::value(const QString& key) const {
    return byFolded_.value(key.toCaseFolded());
}

void RowValues::setValue(const QString& key, const QString& value) {
    const QString folded = key.toCaseFolded();
    if (!byFolded_.contains(folded)) {
        keys_.append(key);
    }
    byFolded_.insert(folded, value);
}

bool RowValues::allBlank() const {
    for (const QString& value : byFolded_) {
        if (!value.trimmed().isEmpty()) {
            return false;
        }
    }
    return true;
}

void CopyRows(const editor::KeyValueRows& from, editor::KeyValueRows& to) {
    for (const QString& key : from.keys()) {
        to.setValue(key, from.value(key));
    }
}

}  // namespace kestrel::marimba
