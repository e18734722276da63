#include "system/locked_append.h"

#include <windows.h>

namespace kestrel::system {

void appendLocked(const std::filesystem::path& file, std::string_view bytes) {
    // FILE_APPEND_DATA alone: every write goes to the end, whoever else has the file open.
    HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    // Only a file on disk takes records: a pipe would hold the call until someone reads it.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return;
    }
    OVERLAPPED whole{};
    const bool locked = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != FALSE;
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    if (locked) {
        UnlockFileEx(handle, 0, MAXDWORD, MAXDWORD, &whole);
    }
    CloseHandle(handle);
}

int currentProcessId() {
    return static_cast<int>(GetCurrentProcessId());
}

}  // namespace kestrel::system
