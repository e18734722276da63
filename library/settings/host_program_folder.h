// The folder of the host program's executable, where the library's files live beside the
// program that loaded it (proxy_config.res, DefCertificado.res), never beside the library.
#pragma once

#include <filesystem>

namespace kestrel {

// KESTREL32_APP_DIR when set and not empty (tests, hosts installed in read-only folders);
// otherwise the folder of the process's executable (/proc/self/exe, GetModuleFileNameW). Empty when
// neither can be found.
std::filesystem::path hostProgramFolder();

}  // namespace kestrel
