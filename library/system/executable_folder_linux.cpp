/*
 * Reads the kernel's /proc/self/exe link and keeps its parent folder; an error gives an empty
 * path, not an exception.
 */
#include "system/executable_folder.h"

#include <system_error>

namespace kestrel::system {

std::filesystem::path executableFolder() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace kestrel::system
