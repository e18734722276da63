// Files the user names on the command line (a message, an answer, a state configuration, a
// password file): opened without blocking, refused unless regular, read up to a bound that fits
// their kind (kestrel/bounded_file_read.h), so a FIFO, /dev/zero or a huge file cannot hang the
// command or exhaust its memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kestrel::cli {

// A GNRE message or answer: the editors' bound (the service refuses batches above 600 KB).
inline constexpr std::size_t kLargestMessageFile = 20 * 1024 * 1024;
// A password file holds one line.
inline constexpr std::size_t kLargestPasswordFile = 4 * 1024;

// The file's bytes. Throws std::runtime_error with one Portuguese line naming the file.
std::string readInputFile(const std::filesystem::path& file, std::size_t limit);

// Throws the same refusal when the path names something other than a regular file (it is not
// read: the library reads it).
void requireRegularFile(const std::filesystem::path& file);

}  // namespace kestrel::cli
