#include "kestrel/file_replacement.h"

#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace kestrel::files {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void failWith(DWORD error, const fs::path& path) {
    throw std::system_error(static_cast<int>(error), std::system_category(), path.string());
}

// The same refusal, and the same reason, as on the other platforms.
void refuseFolder(const fs::path& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw std::system_error(EISDIR, std::generic_category(), target.string());
    }
}

// A new hidden file beside the target; CREATE_NEW never takes over another writer's file.
HANDLE createHiddenFile(const fs::path& target, fs::path& hidden) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        hidden =
            target.parent_path() / (L"." + target.filename().wstring() + L"-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt));
        HANDLE handle = CreateFileW(hidden.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

// WriteFile may take fewer bytes than asked; the loop goes on until all are written or one
// call fails with the reason.
bool writeAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            return false;
        }
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace

void replaceFile(const fs::path& target, std::string_view bytes, FileAccess) {
    refuseFolder(target);
    fs::path hidden;
    HANDLE handle = createHiddenFile(target, hidden);
    if (handle == INVALID_HANDLE_VALUE) {
        failWith(GetLastError(), target);
    }
    bool ok = writeAll(handle, bytes) && FlushFileBuffers(handle);
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    // The moved file keeps the hidden attribute of its temporary name: clear it first.
    ok = ok && SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
    ok =
        ok && MoveFileExW(hidden.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        error = error != ERROR_SUCCESS ? error : GetLastError();
        DeleteFileW(hidden.c_str());
        failWith(error, target);
    }
}

void moveIntoPlace(const fs::path& finished, const fs::path& target) {
    refuseFolder(target);
    HANDLE handle = CreateFileW(finished.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failWith(GetLastError(), finished);
    }
    const bool flushed = FlushFileBuffers(handle);
    const DWORD error = flushed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    if (!flushed) {
        failWith(error, finished);
    }
    if (!MoveFileExW(finished.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failWith(GetLastError(), target);
    }
}

}  // namespace kestrel::files
