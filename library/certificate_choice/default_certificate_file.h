// DefCertificado.res: the default certificate row, kept in the host program's folder.
//
// One line with the row number in decimal, then CR LF. The file names a row, not a certificate:
// adding or removing certificates shifts what it points to. Read as Windows editors write it: a
// UTF-8 byte-order mark, blanks around the number and any line end are accepted.
//
// For a token row a second line names the certificate itself: "token", the token's serial number
// and the key's ID, separated by tabs, then CR LF. Token rows come after the store folder's, so their
// numbers move as certificates are imported or removed; the second line lets a later call find the
// same certificate wherever it is listed, or say plainly that it is not there. Readers that know
// only the first line (older versions) keep working.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "certificates/certificate.h"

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

struct DefaultCertificateChoice {
    int row;
    // The token row's own identity (tokenSerial and keyId only); nullopt for a store folder row.
    std::optional<certificates::TokenIdentity> token;
};

// The same, with the second line when there is one (a second line of another form is ignored).
std::optional<DefaultCertificateChoice> readDefaultCertificateChoice(const std::filesystem::path& folder);

// Replaces the file in folder with one holding row, and the identity of token when row is a token
// row. The old file stays whole until the new one is complete. Throws DefaultCertificateFileError
// when it cannot be written.
void writeDefaultCertificateRow(const std::filesystem::path& folder, int row,
                                const certificates::TokenIdentity* token = nullptr);

// A whole decimal integer with an optional sign that fits in 32 bits, after any leading blanks; throws
// DefaultCertificateFileError "'<text>' is not a valid integer value" otherwise.
int parseIntegerValue(std::string_view text);

}  // namespace kestrel
