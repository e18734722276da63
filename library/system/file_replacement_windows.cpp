/*
 * Writes the bytes to a new hidden file beside the target, flushes and closes it, then moves it
 * over the target. The attribute change and the move run only while ok still holds, and a failure
 * deletes the hidden file and throws.
 */
#include "system/file_replacement.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace kestrel::system {

namespace {

[[noreturn]] void failWith(DWORD error) {
    throw std::system_error(static_cast<int>(error), std::system_category());
}

// A new hidden file beside the target; CREATE_NEW never takes over another writer's file.
HANDLE createHiddenFile(const std::filesystem::path& file, std::filesystem::path& hidden) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        // For "a.txt" in process 1234 the names run ".a.txt-1234-0", ".a.txt-1234-1" and so on, up
        // to 100 attempts.
        hidden =
            file.parent_path() / (L"." + file.filename().wstring() + L"-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt));
        HANDLE handle = CreateFileW(hidden.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_HIDDEN, nullptr);
        // Only a name already taken is worth another attempt. Any other failure returns at once,
        // with the last error still set for the caller to read.
        if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return handle;
        }
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

void replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path hidden;
    HANDLE handle = createHiddenFile(file, hidden);
    if (handle == INVALID_HANDLE_VALUE) {
        failWith(GetLastError());
    }
    DWORD written = 0;
    bool ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(handle);
    // Read before CloseHandle, which may change the last error.
    DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    // The file was opened without sharing, so the move would fail while this handle is open.
    CloseHandle(handle);
    // The moved file keeps the hidden attribute of its temporary name: clear it first.
    ok = ok && SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
    ok = ok && MoveFileExW(hidden.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        // An error saved from the writing stage wins; otherwise the attribute change or the move
        // failed, and its code must be read before DeleteFileW can replace it.
        error = error != ERROR_SUCCESS ? error : GetLastError();
        DeleteFileW(hidden.c_str());
        failWith(error);
    }
}

}  // namespace kestrel::system
