/*
 * Escapes UTF-8 text for use in XML. The input is decoded one code point at a time, and each is
 * written as a named entity, a plain ASCII character, a hexadecimal reference or UTF-8 again,
 * depending on the code point and the chosen options. Malformed bytes come out as U+FFFD through
 * the same path.
 */
#include "kestrel/gnre_xml/xml_escape.h"

#include <cstdint>
#include <cstdio>

namespace kestrel::gnre_xml {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one UTF-8 sequence at text[pos]; advances pos. A malformed sequence yields
// U+FFFD and consumes one byte, so a broken input can never stop the writer.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        ++pos;
        return kReplacementCharacter;
    }
    // Checked before any continuation byte is read. A text ending in E2 82 needs three bytes but
    // has two, so E2 gives one U+FFFD and 82, which is no lead byte, gives another.
    if (pos + length > text.size()) {
        ++pos;
        return kReplacementCharacter;
    }
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacementCharacter;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 | 0x29
        // = 0xE9.
        code = (code << 6) | (next & 0x3F);
    }
    pos += length;
    return code;
}

void appendCharacterReference(std::string& out, char32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&#x%X;", static_cast<std::uint32_t>(code));
    out += buffer;
}

// Expects a code of at least 0x80, since the caller writes ASCII itself. The branches write all
// bytes but the last, which has the same form for every length: U+20AC gives E2 82, then AC.
void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (code & 0x3F));
}

}  // namespace

std::string escapeXmlText(std::string_view utf8, XmlEscaping how) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const char32_t code = decodeUtf8(utf8, pos);
        switch (code) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += how.quotes ? "&quot;" : "\"";
                break;
            default:
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (how.asciiOnly) {
                    appendCharacterReference(out, code);
                } else {
                    appendUtf8(out, code);  // a valid sequence as it was, or U+FFFD for a broken one
                }
        }
    }
    return out;
}

}  // namespace kestrel::gnre_xml
