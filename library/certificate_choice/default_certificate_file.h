// DefCertificado.res: the default certificate row, kept in the host program's folder.
//
// One line with the row number in decimal, then CR LF. The file names a row, not a certificate:
// adding or removing certificates shifts what it points to. Read as Windows editors write it: a
// UTF-8 byte-order mark, blanks around the number and any line end are accepted.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace kestrel {

inline constexpr std::string_view kDefaultCertificateFileName = "DefCertificado.res";

class DefaultCertificateFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The row of the file in folder; nullopt when there is no such file or no folder is known (empty). Throws
// DefaultCertificateFileError ("'abc' is not a valid integer value") when its first line is not an
// integer or is missing, and when the file cannot be read (a FIFO, a device or a folder is never
// read, nor a file beyond 64 KB).
std::optional<int> readDefaultCertificateRow(const std::filesystem::path& folder);

// Replaces the file in folder with one holding row. The old file stays whole until the new one is
// complete. Throws DefaultCertificateFileError when it cannot be written.
void writeDefaultCertificateRow(const std::filesystem::path& folder, int row);

// A whole decimal integer with an optional sign that fits in 32 bits, after any leading blanks; throws
// DefaultCertificateFileError "'<text>' is not a valid integer value" otherwise.
int parseIntegerValue(std::string_view text);

}  // namespace kestrel
