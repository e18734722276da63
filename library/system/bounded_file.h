// Reading a file that a user or a host program names. Such a name may lead anywhere: a FIFO (whose
// opening or reading waits for a writer for ever), a device (/dev/zero never ends), a folder, or a
// file far larger than its kind ever is. The file is opened without waiting, must be a regular
// file (a symbolic link is followed to what it names), and is read up to a bound that fits its kind.
// The reading is kestrel/bounded_file_read.h's; this is the library's bounds and its sentences.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrel::system {

// proxy_config.res, DefCertificado.res: a few lines.
inline constexpr std::size_t kSettingsFileLimit = 64 * 1024;
// A message for a service: what the editors open (20 MiB).
inline constexpr std::size_t kMessageFileLimit = 20 * 1024 * 1024;
// A certificate with its chain and key (a store entry, a PKCS#12 file, a password file).
inline constexpr std::size_t kCertificateFileLimit = 4 * 1024 * 1024;

// Why a file was not read; what() is a Portuguese sentence that names the file.
class BoundedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes; nothing when no file has that name. Throws BoundedFileError when it cannot be
// opened or read, is not a regular file, or holds more than `limit` bytes.
std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::size_t limit);

// "64 KB", "20 MB": a limit as the messages state it.
std::string limitText(std::size_t limit);

}  // namespace kestrel::system
