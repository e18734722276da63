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

}  // namespace

FileRefused::FileRefused(ReadRefusal refusal, const fs::path& path, std::uint64_t size)
    : std::runtime_error(path.string() +
                         (refusal == ReadRefusal::TooLarge ? ": file too large" : ": not a regular file")),
      refusal_(refusal),
      size_(size) {}

std::string readRegularFile(const fs::path& path, std::size_t limit) {
    const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        failWith(GetLastError(), path);
    }
    const Handle file(opened);
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {  // a pipe, a console, a device
        throw FileRefused(ReadRefusal::NotARegularFile, path, 0);
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        failWith(GetLastError(), path);
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        throw FileRefused(ReadRefusal::TooLarge, path, static_cast<std::uint64_t>(size.QuadPart));
    }
    std::string bytes(limit + 1 < static_cast<std::size_t>(size.QuadPart) + 4096
                          ? limit + 1
                          : static_cast<std::size_t>(size.QuadPart) + 4096,
                      '\0');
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

}  // namespace kestrel::files
