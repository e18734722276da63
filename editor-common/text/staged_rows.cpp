/*
 * Collects writes in memory and passes them to the target from the destructor. Lookups prefer a
 * collected value and otherwise ask the target at that moment, so nothing is copied up front.
 */
#include "text/staged_rows.h"

namespace kestrel::editor {

// The target must outlive this object, and its setValue must not throw here, since destructors are
// noexcept by default.
StagedRows::~StagedRows() {
    for (const QString& key : written_) {
        target_.setValue(key, byFolded_.value(key.toCaseFolded()));
    }
}

QString StagedRows::value(const QString& key) const {
    const auto found = byFolded_.constFind(key.toCaseFolded());
    return found == byFolded_.constEnd() ? target_.value(key) : *found;
}

void StagedRows::setValue(const QString& key, const QString& value) {
    const QString folded = key.toCaseFolded();
    if (!byFolded_.contains(folded)) {
        written_.append(key);
    }
    byFolded_.insert(folded, value);
}

QStringList StagedRows::keys() const {
    QStringList all = target_.keys();
    QHash<QString, bool> present;
    for (const QString& key : all) {
        present.insert(key.toCaseFolded(), true);
    }
    // Keys the target already has keep its spelling and position.
    for (const QString& key : written_) {
        if (!present.contains(key.toCaseFolded())) {
            all.append(key);
        }
    }
    return all;
}

}  // namespace kestrel::editor
