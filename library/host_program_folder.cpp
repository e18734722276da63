#include "host_program_folder.h"

#include <cstdlib>
#include <system_error>

namespace kestrel {

std::filesystem::path hostProgramFolder() {
    const char* setting = std::getenv("KESTREL32_APP_DIR");
    if (setting && *setting) {
        return setting;
    }
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

}  // namespace kestrel
