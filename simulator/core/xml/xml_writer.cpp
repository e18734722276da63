#include "xml/xml_writer.h"

#include <cstdint>
#include <cstdio>

#include "xml/service.h"

namespace gnre_sim {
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

std::string qualified(const XmlWriteStyle& style, const std::string& name) {
    return style.prefix.empty() ? name : std::string(style.prefix) + ":" + name;
}

void newLine(std::string& out, const XmlWriteStyle& style, int depth) {
    out += '\n';
    for (int level = 0; level < depth; ++level) {
        out += style.indent;
    }
}

void writeElement(std::string& out, const XmlElement& element, const XmlWriteStyle& style, bool isRoot,
                  int depth) {
    const auto tag = qualified(style, element.name);
    out += '<';
    out += tag;
    if (isRoot) {
        out += " xmlns=\"";
        out += kGnreNamespace;
        out += '"';
        if (!style.prefix.empty()) {
            out += " xmlns:";
            out += style.prefix;
            out += "=\"";
            out += kGnreNamespace;
            out += '"';
        }
    }
    for (const auto& [name, value] : element.attributes) {
        out += ' ';
        out += name;
        out += "=\"";
        out += escapeXmlText(value, style.asciiOnly, true);
        out += '"';
    }
    out += '>';
    out += escapeXmlText(element.text, style.asciiOnly);
    for (const auto& child : element.children) {
        if (!style.indent.empty()) {
            newLine(out, style, depth + 1);
        }
        writeElement(out, child, style, false, depth + 1);
    }
    if (!style.indent.empty() && !element.children.empty()) {
        newLine(out, style, depth);
    }
    out += "</";
    out += tag;
    out += '>';
}

}  // namespace

std::string escapeXmlText(std::string_view text, bool asciiOnly, bool inAttribute) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t code = decodeUtf8(text, pos);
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
                out += inAttribute ? "&quot;" : "\"";
                break;
            default:
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (asciiOnly) {
                    appendCharacterReference(out, code);
                } else if (code == kReplacementCharacter) {
                    out += "\xEF\xBF\xBD";
                } else {
                    // Re-encode: the sequence was valid, so copy it from the decoded code point.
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
        }
    }
    return out;
}

std::string writeGnreElement(const XmlElement& root, const XmlWriteStyle& style) {
    std::string out;
    writeElement(out, root, style, true, style.depth);
    return out;
}

}  // namespace gnre_sim
