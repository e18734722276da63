/*
 * Keeps a mutex-guarded map from row number to token identity. Remembering a row again replaces
 * its earlier token, and a lookup returns a copy, so no caller holds a reference into the map once
 * the lock is released.
 */
#include "certificate_choice/token_row_memory.h"

namespace kestrel {

void TokenRowMemory::remember(int row, const certificates::TokenIdentity& token) {
    std::lock_guard lock(mutex_);
    rows_[row] = token;
}

void TokenRowMemory::forget(int row) {
    std::lock_guard lock(mutex_);
    rows_.erase(row);
}

std::optional<certificates::TokenIdentity> TokenRowMemory::tokenOfRow(int row) const {
    std::lock_guard lock(mutex_);
    auto found = rows_.find(row);
    return found == rows_.end() ? std::nullopt : std::optional(found->second);
}

TokenRowMemory& processTokenRowMemory() {
    static TokenRowMemory memory;
    return memory;
}

}  // namespace kestrel
