#include "certificate_choice/default_certificate_file.h"

#include <kestrel/file_replacement.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "system/bounded_file.h"
#include "system/host_path.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

// The row's text as a Windows editor may leave it: a UTF-8 byte-order mark before it, blanks
// (spaces, tabs) around it, CR LF after it.
std::string rowText(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    text = text.substr(0, text.find_first_of("\r\n"));
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

constexpr std::string_view kTokenLineTag = "token";

// "token<TAB>serial<TAB>keyId" on the line after the row's.
std::optional<certificates::TokenIdentity> tokenLine(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view line = text.substr(end + 1);
    line = line.substr(0, line.find_first_of("\r\n"));
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos || line.substr(0, first) != kTokenLineTag) {
        return std::nullopt;
    }
    certificates::TokenIdentity token;
    token.tokenSerial = std::string(line.substr(first + 1, second - first - 1));
    token.keyId = std::string(line.substr(second + 1));
    if (token.tokenSerial.empty() || token.keyId.empty()) {
        return std::nullopt;
    }
    return token;
}

[[noreturn]] void failWriting(const fs::path& file, const std::system_error& failure) {
    throw DefaultCertificateFileError("Não foi possível gravar '" + system::displayPath(file) +
                                      "': " + failure.code().message());
}

}  // namespace

int parseIntegerValue(std::string_view text) {
    // Leading blanks are skipped, as the integer reading of the Windows library did; trailing
    // ones are not.
    std::string_view digits = text.substr(std::min(text.find_first_not_of(' '), text.size()));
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
    std::optional<DefaultCertificateChoice> choice = readDefaultCertificateChoice(folder);
    return choice ? std::optional<int>(choice->row) : std::nullopt;
}

std::optional<DefaultCertificateChoice> readDefaultCertificateChoice(const fs::path& folder) {
    const fs::path file = folder / kDefaultCertificateFileName;
    if (folder.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    try {
        text = system::readBoundedFile(file, system::kSettingsFileLimit);
    } catch (const system::BoundedFileError& unreadable) {
        throw DefaultCertificateFileError(unreadable.what());
    }
    if (!text) {
        return std::nullopt;
    }
    return DefaultCertificateChoice{parseIntegerValue(rowText(*text)), tokenLine(*text)};
}

void writeDefaultCertificateRow(const fs::path& folder, int row, const certificates::TokenIdentity* token) {
    const fs::path file = folder / kDefaultCertificateFileName;
    if (folder.empty()) {
        throw DefaultCertificateFileError(
            "A pasta do programa é desconhecida: DefCertificado.res não foi gravado.");
    }
    try {
        std::string text = std::to_string(row) + "\r\n";
        if (token) {
            text += std::string(kTokenLineTag) + "\t" + token->tokenSerial + "\t" + token->keyId + "\r\n";
        }
        files::replaceFile(file, text);
    } catch (const std::system_error& failure) {
        failWriting(file, failure);
    }
}

}  // namespace kestrel
