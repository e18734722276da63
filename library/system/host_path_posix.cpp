/*
 * Passes host names, settings and display texts through as plain bytes, with no conversion in
 * either direction.
 */
#include "system/host_path.h"

#include <cstdlib>

namespace kestrel::system {

std::filesystem::path pathFromHost(const char* name) {
    return std::filesystem::path(name);
}

std::filesystem::path pathSetting(const char* variable) {
    const char* value = std::getenv(variable);
    // An unset variable gives a null pointer, from which no path may be built.
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::string displayPath(const std::filesystem::path& path) {
    return path.string();
}

}  // namespace kestrel::system
