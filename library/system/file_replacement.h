// Replacing a small file in one step: the new text goes to a hidden file in the same folder and is
// then moved over the old name, so a reader finds the old file or the new one, never half of one.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrel::system {

// Throws std::system_error (the system's reason) when the file cannot be written; the old file
// then stays as it was and no hidden file is left behind. On POSIX systems the new file gets the
// mode that the process's umask allows (0644 with the usual 022, 0600 with 077), as any file the
// host creates.
void replaceFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kestrel::system
