/*
 * Keeps a private copy of another object's rows, taken in full by the constructor, and replays
 * onto a target only the keys written since. After construction the source is not used again.
 */
#include "text/detached_rows.h"

namespace kestrel::editor {

DetachedRows::DetachedRows(const KeyValueRows& source) : keys_(source.keys()) {
    for (const QString& key : keys_) {
        byFolded_.insert(key.toCaseFolded(), source.value(key));
    }
}

QString DetachedRows::value(const QString& key) const {
    return byFolded_.value(key.toCaseFolded());
}

void DetachedRows::setValue(const QString& key, const QString& value) {
    const QString folded = key.toCaseFolded();
    if (!byFolded_.contains(folded)) {
        keys_.append(key);
    }
    // byFolded_ already holds the copied keys, so it cannot tell a written key from a copied one;
    // this second record can.
    if (!writtenFolded_.contains(folded)) {
        written_.append(key);
        writtenFolded_.insert(folded, true);
    }
    byFolded_.insert(folded, value);
}

void DetachedRows::writeTo(KeyValueRows& target) const {
    for (const QString& key : written_) {
        target.setValue(key, byFolded_.value(key.toCaseFolded()));
    }
}

}  // namespace kestrel::editor
