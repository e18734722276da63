#include "xml/strict_xml.h"

#include <algorithm>
#include <cctype>

namespace gnre_sim {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string sequenceReason(const char* what, std::size_t byte, std::size_t length) {
    return std::string(what) + " byte " + std::to_string(byte) + " of " + std::to_string(length) +
           "-byte UTF-8 sequence.";
}

// Length of the sequence a lead byte opens, and the range its second byte must lie in
// (narrower than 80..BF where the shortest form, the surrogates or U+10FFFF demand).
struct LeadByte {
    std::size_t length = 0;  // 0: no lead byte
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

LeadByte leadByte(unsigned char byte) {
    if (byte < 0x80) {
        return {1};
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        return {2};
    }
    if (byte >= 0xE0 && byte <= 0xEF) {
        return {3, static_cast<unsigned char>(byte == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(byte == 0xED ? 0x9F : 0xBF)};
    }
    if (byte >= 0xF0 && byte <= 0xF4) {
        return {4, static_cast<unsigned char>(byte == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(byte == 0xF4 ? 0x8F : 0xBF)};
    }
    return {};
}

// The problem of the sequence starting at `at`, or nothing when it is whole and valid.
std::optional<std::string> sequenceProblem(std::string_view bytes, std::size_t at, std::size_t& length) {
    const auto lead = leadByte(static_cast<unsigned char>(bytes[at]));
    if (lead.length == 0) {
        return sequenceReason("Invalid", 1, 1);
    }
    length = lead.length;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (at + i >= bytes.size()) {
            return sequenceReason("Expected", i + 1, lead.length);
        }
        const auto byte = static_cast<unsigned char>(bytes[at + i]);
        const unsigned char low = i == 1 ? lead.secondLow : 0x80;
        const unsigned char high = i == 1 ? lead.secondHigh : 0xBF;
        if (byte < low || byte > high) {
            return sequenceReason("Invalid", i + 1, lead.length);
        }
    }
    return std::nullopt;
}

bool startsDeclaration(std::string_view bytes, std::size_t at) {
    if (at + 5 >= bytes.size() || bytes.compare(at, 2, "<?") != 0) {
        return false;
    }
    const auto target = bytes.substr(at + 2, 3);
    const bool xml = std::equal(target.begin(), target.end(), "xml", [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    const char after = bytes[at + 5];
    return xml && (after == ' ' || after == '\t' || after == '\r' || after == '\n' || after == '?');
}

// Where the first XML declaration at or after `from` starts; npos when there is none.
std::size_t firstDeclaration(std::string_view bytes, std::size_t from) {
    for (auto at = bytes.find("<?", from); at != std::string_view::npos; at = bytes.find("<?", at + 1)) {
        if (startsDeclaration(bytes, at)) {
            return at;
        }
    }
    return std::string_view::npos;
}

struct Utf8Problem {
    std::size_t offset = 0;
    std::string reason;
};

std::optional<Utf8Problem> firstUtf8Problem(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {  // most of a message
            ++at;
            continue;
        }
        std::size_t length = 1;
        if (auto reason = sequenceProblem(bytes, at, length)) {
            return Utf8Problem{at, std::move(*reason)};
        }
        at += length;
    }
    return std::nullopt;
}

// The reason located at the byte at `offset` (columns counted in bytes).
std::string located(std::string_view bytes, std::size_t offset, const std::string& message) {
    const auto before = bytes.substr(0, offset);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const auto lineStart = before.rfind('\n');
    const auto column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return saxParseReason(static_cast<int>(line), static_cast<int>(column), message);
}

}  // namespace

std::string saxParseReason(int line, int column, std::string_view message) {
    return "org.xml.sax.SAXParseException; lineNumber: " + std::to_string(line) +
           "; columnNumber: " + std::to_string(column) + "; " + std::string(message);
}

std::optional<std::string> strictXmlProblem(std::string_view bytes) {
    const auto utf8 = firstUtf8Problem(bytes);
    const auto searchEnd = utf8 ? utf8->offset : bytes.size();
    const std::size_t start = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Both are whole before the first bad sequence when they start before it: a mark is a valid
    // sequence and a declaration's name is ASCII.
    const auto mark = bytes.find(kByteOrderMark, start);
    const auto declaration = firstDeclaration(bytes, start + 1);
    if (mark < searchEnd && mark < declaration) {
        return located(bytes, mark, "A byte order mark is only allowed at the start of the document.");
    }
    if (declaration < searchEnd) {
        return located(bytes, declaration,
                       "The processing instruction target matching \"[xX][mM][lL]\" is not allowed.");
    }
    if (utf8) {
        return located(bytes, utf8->offset, utf8->reason);
    }
    return std::nullopt;
}

}  // namespace gnre_sim
