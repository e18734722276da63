// Appending a record to a file that several processes may write at once (the call trace).
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrel::system {

// Appends the bytes in one write under an exclusive lock of the file, so that records of several
// processes never interleave. A file it creates is readable by its owner only. Failures are
// ignored: the caller's work never depends on them. A name that is no regular file (a FIFO, a
// device) takes nothing and is never waited for; it, and a file that others can read, are told
// once on standard error.
void appendLocked(const std::filesystem::path& file, std::string_view bytes);

// This process's identifier.
int currentProcessId();

}  // namespace kestrel::system
