/*
 * Holds one mutex across both the lookup and the write, so concurrent callers cannot write the
 * same new text twice.
 */
#include "system/warning_once.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace kestrel::system {

void warnOnce(const std::string& text) {
    static std::mutex mutex;
    static std::set<std::string> written;
    std::lock_guard lock(mutex);
    if (written.insert(text).second) {
        std::fprintf(stderr, "kestrel32: aviso: %s\n", text.c_str());
        std::fflush(stderr);
    }
}

}  // namespace kestrel::system
