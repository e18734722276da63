/*
 * Builds the two public readers on one platform reader, told apart by whether a missing file is an
 * error or an empty answer.
 */
#include "kestrel/bounded_file_read.h"

#include "bounded_file_read_platform.h"

namespace kestrel::files {

FileRefused::FileRefused(ReadRefusal refusal, const std::filesystem::path& path, std::uint64_t size,
                         FileKind kind)
    : std::runtime_error(path.string() +
                         (refusal == ReadRefusal::TooLarge ? ": file too large" : ": not a regular file")),
      refusal_(refusal),
      size_(size),
      kind_(kind) {}

std::string readRegularFile(const std::filesystem::path& path, std::size_t limit) {
    // With false the platform reader returns bytes or throws, never nothing, so the optional can
    // be dereferenced.
    return *platform::readRegularFile(path, limit, false);
}

std::optional<std::string> readRegularFileIfPresent(const std::filesystem::path& path, std::size_t limit) {
    return platform::readRegularFile(path, limit, true);
}

}  // namespace kestrel::files
