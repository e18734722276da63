// File names and settings as the host program passes them: bytes in its ANSI code page.
#pragma once

#include <filesystem>
#include <string>

namespace kestrel::system {

// The file named by the host. On Windows the bytes are read in the ANSI code page (GetACP), as
// every ANSI file function of the system reads them; elsewhere file names are bytes already.
std::filesystem::path pathFromHost(const char* name);

// A setting of the environment as a file name; empty when it is unset or empty.
std::filesystem::path pathSetting(const char* variable);

// A file name for a message to the user (UTF-8).
std::string displayPath(const std::filesystem::path& path);

}  // namespace kestrel::system
