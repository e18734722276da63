#include "system/executable_folder.h"

#include <windows.h>

#include <string>

namespace kestrel::system {

std::filesystem::path executableFolder() {
    // Paths may be longer than MAX_PATH: grow the buffer until the name fits (bounded).
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
    return {};
}

}  // namespace kestrel::system
