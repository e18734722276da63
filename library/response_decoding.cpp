#include "response_decoding.h"

#include <array>
#include <cstring>

namespace kestrel {
namespace {

struct Entity {
    std::string_view name;  // between '&' and ';'
    char32_t character;
};

// Every row after &amp;. None of their names holds '&' or ';', and none of their characters can
// be part of a name, so after &amp; the rows cannot interact: one scan gives the same result
// as thirty replace-all passes.
constexpr std::array<Entity, 30> kEntities = {{
    {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},        {"#39", U'\''},
    {"aacute", U'\u00E1'}, {"Aacute", U'\u00C1'}, {"acirc", U'\u00E2'},  {"Acirc", U'\u00C2'},
    {"atilde", U'\u00E3'}, {"Atilde", U'\u00C3'}, {"agrave", U'\u00E0'}, {"Agrave", U'\u00C0'},
    {"eacute", U'\u00E9'}, {"Eacute", U'\u00C9'}, {"ecirc", U'\u00EA'},  {"Ecirc", U'\u00CA'},
    {"iacute", U'\u00ED'}, {"Iacute", U'\u00CD'}, {"oacute", U'\u00F3'}, {"Oacute", U'\u00D3'},
    {"otilde", U'\u00F5'}, {"Otilde", U'\u00D5'}, {"ocirc", U'\u00F4'},  {"Ocirc", U'\u00D4'},
    {"uacute", U'\u00FA'}, {"Uacute", U'\u00DA'}, {"uuml", U'\u00FC'},   {"Uuml", U'\u00DC'},
    {"ccedil", U'\u00E7'}, {"Ccedil", U'\u00C7'},
}};

constexpr std::string_view kAmp = "amp;";

// If text (just after an '&') starts with "name;" of a row after &amp;, returns that row.
const Entity* entityAt(std::string_view text) {
    std::size_t semicolon = text.substr(0, 8).find(';');
    if (semicolon == std::string_view::npos) {
        return nullptr;
    }
    std::string_view name = text.substr(0, semicolon);
    for (const Entity& entity : kEntities) {
        if (entity.name == name) {
            return &entity;
        }
    }
    return nullptr;
}

}  // namespace

std::string replaceEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());  // never grows: every entity is longer than its character
    std::size_t i = 0;
    while (i < text.size()) {
        const void* found = std::memchr(text.data() + i, '&', text.size() - i);
        std::size_t amp =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        out.append(text.data() + i, amp - i);
        if (amp == text.size()) {
            break;
        }
        std::string_view rest = text.substr(amp + 1);
        std::size_t consumed = 1;
        if (rest.substr(0, kAmp.size()) == kAmp) {
            // &amp; gives '&', which the later rows then see together with the text after it.
            rest.remove_prefix(kAmp.size());
            consumed += kAmp.size();
        }
        if (const Entity* entity = entityAt(rest)) {
            appendUtf8(out, entity->character);
            consumed += entity->name.size() + 1;
        } else {
            out += '&';
        }
        i = amp + consumed;
    }
    return out;
}

std::string fncDecodificaResposta(std::string_view response, const AnsiCodePage& codePage) {
    // Entities are ASCII and are replaced by whole UTF-8 characters, so doing this on the bytes
    // before decoding neither hides nor creates a malformed sequence.
    return codePage.fromUtf8(replaceEntities(response)).value_or(std::string());
}

}  // namespace kestrel
