/*
 * Holds rows as two parallel lists and finds a key by walking them without regard to case, which
 * reading and writing both rely on.
 */
#include "batch/row_values.h"

namespace kestrel::marimba {

RowValues::RowValues(const QStringList& keys) : keys_(keys), values_(keys.size()) {}

qsizetype RowValues::indexOf(const QString& key) const {
    for (qsizetype at = 0; at < keys_.size(); ++at) {
        if (keys_[at].compare(key, Qt::CaseInsensitive) == 0) {
            return at;
        }
    }
    return -1;
}

QString RowValues::value(const QString& key) const {
    const qsizetype at = indexOf(key);
    return at < 0 ? QString() : values_[at];
}

void RowValues::setValue(const QString& key, const QString& value) {
    const qsizetype at = indexOf(key);
    if (at < 0) {
        // Both lists grow by one here, so a key and its value keep the same index; appending also
        // gives this object its own key list if it was sharing one.
        keys_.append(key);
        values_.append(value);
        return;
    }
    values_[at] = value;
}

bool RowValues::allBlank() const {
    for (const QString& value : values_) {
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
