#include "settings/proxy_config.h"

#include <vector>

#include "system/bounded_file.h"
#include "system/warning_once.h"

namespace kestrel {
namespace {

std::vector<std::string_view> firstLines(std::string_view text, std::size_t count) {
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < text.size() && lines.size() < count) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(i));
            break;
        }
        lines.push_back(text.substr(i, end - i));
        i = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

bool blankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool emptyWhenTrimmed(std::string_view line) {
    for (char c : line) {
        if (!blankOrControl(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<ProxyConfig> parseProxyConfig(std::string_view text) {
    // A Windows editor may save the file as UTF-8 with a byte-order mark: the mark is no part of line 1.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<std::string_view> lines = firstLines(text, 3);
    if (lines.size() < 3 || emptyWhenTrimmed(lines[0])) {
        return std::nullopt;
    }
    return ProxyConfig{std::string(lines[0]), std::string(lines[1]), std::string(lines[2])};
}

std::optional<ProxyConfig> fncLeProxyConfig(const std::filesystem::path& hostProgramFolder) {
    if (hostProgramFolder.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    try {
        text = system::readBoundedFile(hostProgramFolder / kProxyConfigFileName, system::kSettingsFileLimit);
    } catch (const system::BoundedFileError& unreadable) {
        // Not usable, as an unreadable file always was; said once, since every call reads it.
        system::warnOnce(std::string(unreadable.what()) + " O proxy de proxy_config.res não foi usado.");
        return std::nullopt;
    }
    return text ? parseProxyConfig(*text) : std::nullopt;
}

}  // namespace kestrel
