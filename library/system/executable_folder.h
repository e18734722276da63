// The folder of the running program's executable (the process's main module), never the
// folder of the library that asks.
#pragma once

#include <filesystem>

namespace kestrel::system {

// Empty when the system does not tell.
std::filesystem::path executableFolder();

}  // namespace kestrel::system
