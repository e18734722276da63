// Reading a file that a user or a host program names: it may be anything a path can name. A FIFO
// blocks the open until some writer comes (forever, if none does), a device such as /dev/zero has
// no end, and a regular file may be far larger than anything of its kind; a size taken before the
// read says nothing for the first two (it is 0). So the file is opened without blocking, must be
// a regular file (links followed), and is read up to a bound that fits its kind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestrel::files {

enum class ReadRefusal {
    NotARegularFile,  // a FIFO, a device, a socket or a folder
    TooLarge,         // more bytes than the bound
};

class FileRefused : public std::runtime_error {
public:
    FileRefused(ReadRefusal refusal, const std::filesystem::path& path, std::uint64_t size);
    ReadRefusal refusal() const { return refusal_; }
    // The file's size (TooLarge): what it held when it was refused.
    std::uint64_t size() const { return size_; }

private:
    ReadRefusal refusal_;
    std::uint64_t size_;
};

// The whole file, at most `limit` bytes. Throws FileRefused, or std::system_error with the
// system's reason (a missing file, no permission, an I/O error) and the path as its text.
std::string readRegularFile(const std::filesystem::path& path, std::size_t limit);

}  // namespace kestrel::files
