// Reading a file that a user or a host program names: it may be anything a path can name. A FIFO
// blocks the open until some writer comes (forever, if none does), a device such as /dev/zero has
// no end, and a regular file may be far larger than anything of its kind; a size taken before the
// read says nothing for the first two (it is 0). So the file is opened without blocking, must be
// a regular file (links followed), and is read up to a bound that fits its kind.
//
// This is the one reader of such files: the library words its refusals in its own Portuguese
// sentences from the kinds below, the CLI and the editors in theirs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrel::files {

enum class ReadRefusal {
    NotARegularFile,  // a FIFO, a device, a socket or a folder: see FileKind
    TooLarge,         // more bytes than the bound
};

// What the path named when it was no regular file.
enum class FileKind {
    RegularFile,   // (a TooLarge refusal)
    Folder,        // Windows too: a folder that cannot be opened as a file is told as such
    Fifo,          // a named pipe (POSIX)
    Device,        // a character or block device (POSIX)
    Socket,        // (POSIX)
    PipeOrDevice,  // Windows: a pipe, a console or another device (GetFileType tells no more)
    OtherSpecial,
};

class FileRefused : public std::runtime_error {
public:
    FileRefused(ReadRefusal refusal, const std::filesystem::path& path, std::uint64_t size,
                FileKind kind = FileKind::RegularFile);
    ReadRefusal refusal() const { return refusal_; }
    FileKind kind() const { return kind_; }
    // The file's size (TooLarge): what it held when it was refused.
    std::uint64_t size() const { return size_; }

private:
    ReadRefusal refusal_;
    std::uint64_t size_;
    FileKind kind_;
};

// The whole file, at most `limit` bytes. Throws FileRefused, or std::system_error with the
// system's reason (a missing file, no permission, an I/O error: errno on POSIX, GetLastError on
// Windows) and the path as its text.
std::string readRegularFile(const std::filesystem::path& path, std::size_t limit);

// The same, but nothing when no file has that name (the file or a folder on its way is missing),
// for files whose absence is an answer of its own (a settings file nobody wrote).
std::optional<std::string> readRegularFileIfPresent(const std::filesystem::path& path, std::size_t limit);

}  // namespace kestrel::files
