#include "system/bounded_file.h"

#include <windows.h>

#include <algorithm>
#include <system_error>

#include "system/host_path.h"

namespace kestrel::system {
namespace {

std::string quoted(const std::filesystem::path& file) {
    return "'" + displayPath(file) + "'";
}

[[noreturn]] void failReading(const std::filesystem::path& file, DWORD error) {
    throw BoundedFileError("Não foi possível ler " + quoted(file) + ": " +
                           std::system_category().message(static_cast<int>(error)) + ".");
}

[[noreturn]] void failTooLarge(const std::filesystem::path& file, std::size_t limit) {
    throw BoundedFileError(quoted(file) + " tem mais de " + limitText(limit) +
                           ", o máximo para este arquivo, e não foi lido.");
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::size_t limit) {
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS; a pipe or a device does, and is
    // told apart by its type before any byte is read from it.
    const Handle handle(CreateFileW(file.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (handle.get() == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return std::nullopt;
        }
        const DWORD attributes = GetFileAttributesW(file.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            throw BoundedFileError(quoted(file) + " é uma pasta, não um arquivo comum, e não foi lido.");
        }
        failReading(file, error);
    }
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
        throw BoundedFileError(quoted(file) +
                               " é um pipe ou um dispositivo, não um arquivo comum, e não foi lido.");
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.get(), &size)) {
        failReading(file, GetLastError());
    }
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        failTooLarge(file, limit);
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);  // one more: a file that grew meanwhile
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) {
                failTooLarge(file, limit);
            }
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - used, 1u << 20));
        if (!ReadFile(handle.get(), bytes.data() + used, wanted, &count, nullptr)) {
            failReading(file, GetLastError());
        }
        if (count == 0) {
            break;
        }
        used += count;
    }
    if (used > limit) {
        failTooLarge(file, limit);
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace kestrel::system
