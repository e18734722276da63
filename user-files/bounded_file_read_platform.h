// What each platform's reader provides (bounded_file_read_posix.cpp, bounded_file_read_windows.cpp);
// the public functions of kestrel/bounded_file_read.h are built on it once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrel::files::platform {

// The file's bytes, as readRegularFile; when missingIsNothing, nothing for a name that leads to
// no file instead of the system's error.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t limit,
                                           bool missingIsNothing);

}  // namespace kestrel::files::platform
