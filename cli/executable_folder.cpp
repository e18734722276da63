/*
 * Resolves the kernel's /proc/self/exe link to the running binary and drops the file name, leaving
 * its folder.
 */
#include "executable_folder.h"

#include <unistd.h>

#include <array>
#include <string>

namespace kestrel::cli {

std::filesystem::path executableFolder() {
    std::array<char, 4096> buffer{};
    const auto length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) {
        return {};
    }
    // readlink adds no terminator, so length bounds the string.
    return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length))).parent_path();
}

}  // namespace kestrel::cli
