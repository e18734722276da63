/*
 * Opens the path first and judges the open descriptor afterwards, so type and size belong to the
 * very file that is read, even if the name passes to another file meanwhile. What is no regular
 * file, or has a size over the limit, is refused before a byte is read. The rest is read to its
 * end, and the limit is checked again on the bytes that really came.
 */
#include "bounded_file_read_platform.h"

#include "kestrel/bounded_file_read.h"

#include "posix_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace kestrel::files {
namespace {

namespace fs = std::filesystem;

FileKind kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    if (S_ISFIFO(mode)) {
        return FileKind::Fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileKind::Device;
    }
    if (S_ISSOCK(mode)) {
        return FileKind::Socket;
    }
    return FileKind::OtherSpecial;
}

// Reads on from what the size promised, up to one byte past the bound: files of /proc say 0,
// and a file may grow while it is read.
std::string readUpTo(const Descriptor& file, const fs::path& path, std::size_t expected, std::size_t limit) {
    std::string bytes(expected, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // With limit 9 and a 9-byte file, the full buffer grows to min(10, 4096) = 10 and the
            // next read returns 0, the end. If a tenth byte comes, the buffer cannot grow again,
            // the loop stops and 10 > 9 is refused.
            bytes.resize(std::min(limit + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
            if (done == bytes.size()) {
                break;
            }
        }
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failWith(errno, path);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    if (done > limit) {
        throw FileRefused(ReadRefusal::TooLarge, path, done);
    }
    bytes.resize(done);
    return bytes;
}

}  // namespace

namespace platform {

std::optional<std::string> readRegularFile(const fs::path& path, std::size_t limit, bool missingIsNothing) {
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a writer.
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (opened < 0) {
        // ENOTDIR means that a file stands where the path needs a folder, so the name leads to no
        // file either.
        if (missingIsNothing && (errno == ENOENT || errno == ENOTDIR)) {
            return std::nullopt;
        }
        failWith(errno, path);
    }
    const Descriptor file(opened);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        failWith(errno, path);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileRefused(ReadRefusal::NotARegularFile, path, 0, kindOf(status.st_mode));
    }
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        throw FileRefused(ReadRefusal::TooLarge, path, static_cast<std::uint64_t>(status.st_size));
    }
    return readUpTo(file, path, static_cast<std::size_t>(status.st_size), limit);
}

}  // namespace platform

}  // namespace kestrel::files
