// Writing a user's file: the one way every part of kestrel puts a file where a user or a host
// program will read it (the library's file forms and DefCertificado.res, the CLI's outputs and
// send journal, the schema store, gnre-sim's state and port file, the test CA's files, the
// editors' saves).
//
// The bytes go to a new hidden file in the target's folder; only when all of them are written
// and on disk (fsync) is that file renamed over the target, and the folder synced so the new
// name survives a power cut too. A reader therefore finds the old file or the new one, never
// half of one, and a failure of any step (a full disk, a quota, an I/O error) leaves the old
// file byte for byte as it was and no hidden file behind.
//
// A target that is a folder is refused (EISDIR); a symbolic link at the target is replaced by
// the file, never followed. Windows: the same steps with CREATE_NEW, FlushFileBuffers and
// MoveFileExW(MOVEFILE_WRITE_THROUGH).
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrel::files {

enum class FileAccess {
    // A new file gets what the umask leaves of 0666, as any program's new file does; a file
    // that is replaced keeps its permission bits (a user's 0640 stays 0640).
    AsUsual,
    // 0600 whatever the umask or the replaced file's mode: keys, journals, anything that only
    // its owner may read. (Windows: the folder's own access rules, as every file there.)
    OwnerOnly,
};

// Throws std::system_error carrying the system's reason (errno, or GetLastError on Windows) and
// the path that failed as its text. When it throws, the target is as it was before the call.
void replaceFile(const std::filesystem::path& target, std::string_view bytes,
                 FileAccess access = FileAccess::AsUsual);

// For a file that another piece wrote completely beside the target (the library writing a file
// form's outcome to a temporary name): makes it durable, renames it over the target and syncs
// the folder. Same refusals and failures as replaceFile; on failure `finished` is left in place
// for the caller to remove.
void moveIntoPlace(const std::filesystem::path& finished, const std::filesystem::path& target);

}  // namespace kestrel::files
