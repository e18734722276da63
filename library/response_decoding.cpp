#include "response_decoding.h"

#include "utf8_reader.h"

#include <cstring>

namespace kestrel {
namespace {

constexpr std::string_view kAmp = "amp;";

// The rows after &amp;. None of their names holds '&' or ';', and none of their characters
// can be part of a name, so after &amp; the rows cannot interact: one scan gives the same
// result as one replace-all pass per row.
struct Entity {
    std::string_view name;  // between '&' and ';'
    char32_t character;
};

// Grouped by the first letter of the name, so a match costs a few comparisons.
constexpr Entity kA[] = {
    {"aacute", U'\u00E1'}, {"acirc", U'\u00E2'}, {"atilde", U'\u00E3'}, {"agrave", U'\u00E0'}};
constexpr Entity kCapitalA[] = {
    {"Aacute", U'\u00C1'}, {"Acirc", U'\u00C2'}, {"Atilde", U'\u00C3'}, {"Agrave", U'\u00C0'}};
constexpr Entity kE[] = {{"eacute", U'\u00E9'}, {"ecirc", U'\u00EA'}};
constexpr Entity kCapitalE[] = {{"Eacute", U'\u00C9'}, {"Ecirc", U'\u00CA'}};
constexpr Entity kI[] = {{"iacute", U'\u00ED'}};
constexpr Entity kCapitalI[] = {{"Iacute", U'\u00CD'}};
constexpr Entity kO[] = {{"oacute", U'\u00F3'}, {"otilde", U'\u00F5'}, {"ocirc", U'\u00F4'}};
constexpr Entity kCapitalO[] = {{"Oacute", U'\u00D3'}, {"Otilde", U'\u00D5'}, {"Ocirc", U'\u00D4'}};
constexpr Entity kU[] = {{"uacute", U'\u00FA'}, {"uuml", U'\u00FC'}};
constexpr Entity kCapitalU[] = {{"Uacute", U'\u00DA'}, {"Uuml", U'\u00DC'}};
constexpr Entity kC[] = {{"ccedil", U'\u00E7'}};
constexpr Entity kCapitalC[] = {{"Ccedil", U'\u00C7'}};
constexpr Entity kL[] = {{"lt", U'<'}};
constexpr Entity kG[] = {{"gt", U'>'}};
constexpr Entity kQ[] = {{"quot", U'"'}};
constexpr Entity kHash[] = {{"#39", U'\''}};

template <std::size_t N>
constexpr std::pair<const Entity*, std::size_t> group(const Entity (&entities)[N]) {
    return {entities, N};
}

inline std::pair<const Entity*, std::size_t> candidates(char first) {
    switch (first) {
        case 'a':
            return group(kA);
        case 'A':
            return group(kCapitalA);
        case 'e':
            return group(kE);
        case 'E':
            return group(kCapitalE);
        case 'i':
            return group(kI);
        case 'I':
            return group(kCapitalI);
        case 'o':
            return group(kO);
        case 'O':
            return group(kCapitalO);
        case 'u':
            return group(kU);
        case 'U':
            return group(kCapitalU);
        case 'c':
            return group(kC);
        case 'C':
            return group(kCapitalC);
        case 'l':
            return group(kL);
        case 'g':
            return group(kG);
        case 'q':
            return group(kQ);
        case '#':
            return group(kHash);
        default:
            return {nullptr, 0};
    }
}

// Byte comparison the compiler can inline for these short names (a library call costs more
// than the comparison itself, and answers hold many escapes).
inline bool startsWithName(const char* text, std::size_t size, std::string_view name) {
    if (size <= name.size() || text[name.size()] != ';') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (text[i] != name[i]) {
            return false;
        }
    }
    return true;
}

// Text just after an '&': the length of "name;" when it names a row after &amp; (its
// character in `character`), else 0.
inline std::size_t entityAt(const char* text, std::size_t size, char32_t& character) {
    if (size == 0) {
        return 0;
    }
    auto [entities, count] = candidates(text[0]);
    for (std::size_t i = 0; i < count; ++i) {
        if (startsWithName(text, size, entities[i].name)) {
            character = entities[i].character;
            return entities[i].name.size() + 1;
        }
    }
    return 0;
}

// XML's own escapes among the rows after &amp;: kept in a payload that arrives as markup.
inline bool isXmlEscape(char32_t character) {
    return character == U'<' || character == U'>' || character == U'"' || character == U'\'';
}

// At an '&' (text[0]) of a markup payload: only the accent rows apply.
inline std::size_t accentEscapeAt(const char* text, std::size_t size, char32_t& character) {
    std::size_t entity = entityAt(text + 1, size - 1, character);
    if (entity == 0 || isXmlEscape(character)) {
        character = U'&';
        return 1;
    }
    return 1 + entity;
}

// At an '&' (text[0]): how many bytes the escape takes and the character it stands for
// ('&' itself when it is no row after &amp;). "&amp;" gives '&', which the later rows then
// see together with the text after it ("&amp;lt;" is "<").
inline std::size_t escapeAt(const char* text, std::size_t size, char32_t& character, EntityRows rows) {
    if (rows == EntityRows::AccentsOnly) {
        return accentEscapeAt(text, size, character);
    }
    // An escaped payload is mostly "&lt;" and "&gt;": answer those at once.
    if (size >= 4 && text[2] == 't' && text[3] == ';' && (text[1] == 'l' || text[1] == 'g')) {
        character = text[1] == 'l' ? U'<' : U'>';
        return 4;
    }
    std::size_t consumed = 1;
    if (size >= 5 && text[1] == 'a' && text[2] == 'm' && text[3] == 'p' && text[4] == ';') {
        consumed += kAmp.size();
    }
    std::size_t entity = entityAt(text + consumed, size - consumed, character);
    if (entity == 0) {
        character = U'&';
    }
    return consumed + entity;
}

// How many leading bytes of the 8-byte word (in memory order) are plain ASCII other than '&'.
// The zero-byte test may flag a byte after a true match, never before it, so the count is exact.
unsigned plainPrefix(unsigned long long word) {
    constexpr unsigned long long kOnes = 0x0101010101010101ULL;
    constexpr unsigned long long kHigh = 0x8080808080808080ULL;
    unsigned long long ampersands = word ^ (kOnes * '&');
    unsigned long long special = (word & kHigh) | ((ampersands - kOnes) & ~ampersands & kHigh);
    return special == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(special)) / 8;
}

}  // namespace

char* decodeToSingleBytePage(std::string_view text, const AnsiCodePage& codePage, char* target,
                             EntityRows rows) {
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "plainPrefix counts bytes from the low end");
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            unsigned long long word;
            std::memcpy(&word, text.data() + i, 8);
            unsigned plain = plainPrefix(word);
            std::memcpy(target, &word, 8);  // the bytes past the plain ones are overwritten below
            target += plain;
            i += plain;
            if (plain == 8) {
                continue;
            }
        }
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte == '&') {
            char32_t character;
            i += escapeAt(text.data() + i, text.size() - i, character, rows);
            *target++ = character < 0x80 ? static_cast<char>(character) : codePage.byteFor(character);
        } else if (byte < 0x80) {
            *target++ = static_cast<char>(byte);
            ++i;
        } else {
            char32_t character = readUtf8(text, i);
            if (character == kMalformed) {
                return nullptr;
            }
            *target++ = codePage.byteFor(character);
        }
    }
    return target;
}

std::string replaceEntities(std::string_view text, EntityRows rows) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const void* found = std::memchr(text.data() + i, '&', text.size() - i);
        std::size_t amp =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        out.append(text.data() + i, amp - i);
        if (amp == text.size()) {
            break;
        }
        char32_t character;
        i = amp + escapeAt(text.data() + amp, text.size() - amp, character, rows);
        appendUtf8(out, character);
    }
    return out;
}

std::string fncDecodificaResposta(std::string_view response, const AnsiCodePage& codePage, EntityRows rows) {
    if (codePage.isSingleByte()) {
        std::string out(response.size() + kDecodingSlack, '\0');
        char* end = decodeToSingleBytePage(response, codePage, out.data(), rows);
        out.resize(end ? static_cast<std::size_t>(end - out.data()) : 0);
        return out;
    }
    // Entities are ASCII and are replaced by whole UTF-8 characters, so replacing them before
    // decoding neither hides nor creates a malformed sequence.
    return codePage.fromUtf8(replaceEntities(response, rows)).value_or(std::string());
}

}  // namespace kestrel
