#include "default_certificate_file.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace fs = std::filesystem;

namespace {

// Without a line break find_first_of gives npos and the whole text is kept: "3\r\n" and "3" both
// give "3".
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

[[noreturn]] void failWriting(const fs::path& file, int error) {
    throw DefaultCertificateFileError("Não foi possível gravar '" + file.string() +
                                      "': " + std::generic_category().message(error));
}

}  // namespace

int parseIntegerValue(std::string_view text) {
    std::string_view digits = text;
    const bool plusSign = !digits.empty() && digits.front() == '+';
    if (plusSign) {
        digits.remove_prefix(1);  // from_chars takes a minus sign but not a plus sign
    }
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    const bool signAfterPlus = plusSign && !digits.empty() && digits.front() == '-';
    if (digits.empty() || signAfterPlus || error != std::errc() || end != digits.data() + digits.size()) {
        throw DefaultCertificateFileError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

std::optional<int> readDefaultCertificateRow(const fs::path& folder) {
    const fs::path file = folder / kDefaultCertificateFileName;
    std::error_code error;
    if (folder.empty() || !fs::exists(file, error)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        throw DefaultCertificateFileError("Não foi possível ler '" + file.string() + "'.");
    }
    return parseIntegerValue(firstLine(text));
}

void writeDefaultCertificateRow(const fs::path& folder, int row) {
    const fs::path file = folder / kDefaultCertificateFileName;
    if (folder.empty()) {
        throw DefaultCertificateFileError(
            "A pasta do programa é desconhecida: DefCertificado.res não foi gravado.");
    }
    const std::string text = std::to_string(row) + "\r\n";
    std::string hidden = (folder / ".DefCertificado.res-XXXXXX").string();
    int fd = ::mkstemp(hidden.data());
    if (fd < 0) {
        failWriting(file, errno);
    }
    bool ok =
        ::fchmod(fd, 0644) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ok && ::fsync(fd) == 0;
    int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(hidden.c_str(), file.c_str()) != 0) {
        error = ok ? errno : error;
        ::unlink(hidden.c_str());
        failWriting(file, error);
    }
}

}  // namespace kestrel
