// The folder of the running kestrel executable, where it looks for what it loads at run time.
#pragma once

#include <filesystem>

namespace kestrel::cli {

// Empty when the system does not say (no /proc).
std::filesystem::path executableFolder();

}  // namespace kestrel::cli
