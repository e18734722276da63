/*
 * Formats one finished request as a single console line, passing each text field through
 * printable.
 */
#include "state/request_log.h"

#include "answers/answers.h"

namespace gnre_sim {
namespace {

// Counted in bytes, for each field separately.
constexpr std::size_t kLongestField = 300;

std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, kLongestField)) {
        // As a signed char, the bytes of accented UTF-8 letters would be negative and fall below
        // 0x20, and so turn into '?'.
        const auto byte = static_cast<unsigned char>(c);
        out += (byte < 0x20 || byte == 0x7F) ? '?' : c;
    }
    if (text.size() > kLongestField) {
        out += "...";
    }
    return out;
}

}  // namespace

std::string formatRequestLine(const RequestLogEntry& entry) {
    return localDateTimeText(entry.when) + " " + printable(entry.remoteAddress) + " " +
           printable(entry.method) + " " + printable(entry.path) + " " + std::to_string(entry.status) + " " +
           printable(entry.summary) + " (" + std::to_string(entry.duration.count()) + " ms)";
}

}  // namespace gnre_sim
