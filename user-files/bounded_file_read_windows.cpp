#include "bounded_file_read_platform.h"

#include "kestrel/bounded_file_read.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

namespace kestrel::files {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void failWith(DWORD error, const fs::path& path) {
    throw std::system_error(static_cast<int>(error), std::system_category(), path.string());
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { CloseHandle(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool isFolder(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Reads on from what the size promised, up to one byte past the bound: a file may grow while it
// is read.
std::string readUpTo(const Handle& file, const fs::path& path, std::size_t expected, std::size_t limit) {
    std::string bytes(std::min(limit + 1, expected + 4096), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr)) {
            failWith(GetLastError(), path);
        }
        if (got == 0) {
            break;
        }
        done += got;
        if (done == bytes.size() && bytes.size() <= limit) {
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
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
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED, the same
    // error a file without permission gives, so the attributes tell the two apart); a pipe or a
    // device does open, and is told apart by its type before any byte is read from it.
    const HANDLE opened =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missingIsNothing && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
            return std::nullopt;
        }
        if (isFolder(path)) {
            throw FileRefused(ReadRefusal::NotARegularFile, path, 0, FileKind::Folder);
        }
        failWith(error, path);
    }
    const Handle file(opened);
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        throw FileRefused(ReadRefusal::NotARegularFile, path, 0, FileKind::PipeOrDevice);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        failWith(GetLastError(), path);
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        throw FileRefused(ReadRefusal::TooLarge, path, static_cast<std::uint64_t>(size.QuadPart));
    }
    return readUpTo(file, path, static_cast<std::size_t>(size.QuadPart), limit);
}

}  // namespace platform

}  // namespace kestrel::files
