#include "response_decoding.h"

#include "utf8_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrel {
namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "names are compared as little-endian words");

// The bytes "name;" as a little-endian word and the mask of their length: a name is then
// matched with one load, one AND and one comparison (answers hold many escapes).
constexpr unsigned long long wordOf(std::string_view name) {
    unsigned long long word = static_cast<unsigned long long>(';') << (8 * name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        word |= static_cast<unsigned long long>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return word;
}

constexpr unsigned long long maskOf(std::string_view name) {
    return (1ULL << (8 * (name.size() + 1))) - 1;  // names are at most 6 bytes: "name;" fits a word
}

// The rows after &amp;. None of their names holds '&' or ';', and none of their characters
// can be part of a name, so after &amp; the rows cannot interact: one scan gives the same
// result as one replace-all pass per row.
struct Entity {
    constexpr Entity(std::string_view entityName, char32_t entityCharacter)
        : name(entityName), character(entityCharacter), word(wordOf(entityName)), mask(maskOf(entityName)) {}
    std::string_view name;  // between '&' and ';'
    char32_t character;
    unsigned long long word;
    unsigned long long mask;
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

constexpr std::string_view kAmp = "amp;";
constexpr unsigned long long kAmpWord = wordOf("amp");
constexpr unsigned long long kAmpMask = maskOf("amp");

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

// The first eight bytes of the text as a word; past its end the bytes are zero, which no
// name or ';' matches.
inline unsigned long long wordAt(const char* text, std::size_t size) {
    unsigned long long word = 0;
    if (size >= 8) {
        std::memcpy(&word, text, 8);  // one load
    } else {
        std::memcpy(&word, text, size);
    }
    return word;
}

// Text just after an '&': the length of "name;" when it names a row after &amp; (its
// character in `character`), else 0.
inline std::size_t entityAt(const char* text, std::size_t size, char32_t& character) {
    if (size == 0) {
        return 0;
    }
    auto [entities, count] = candidates(text[0]);
    unsigned long long word = wordAt(text, size);
    for (std::size_t i = 0; i < count; ++i) {
        if ((word & entities[i].mask) == entities[i].word) {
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

// At an '&' (text[0]): the escape's length and character (see escapeAt), inlined in the decoding.
__attribute__((always_inline)) inline std::size_t escapeLength(const char* text, std::size_t size,
                                                               char32_t& character, EntityRows rows) {
    if (rows == EntityRows::AccentsOnly) {
        return accentEscapeAt(text, size, character);
    }
    unsigned long long after = wordAt(text + 1, size - 1);
    // An escaped payload is mostly "&lt;" and "&gt;": answer those at once.
    if ((after & kL[0].mask) == kL[0].word || (after & kG[0].mask) == kG[0].word) {
        character = text[1] == 'l' ? U'<' : U'>';
        return 4;
    }
    std::size_t consumed = 1;
    if ((after & kAmpMask) == kAmpWord) {
        consumed += kAmp.size();
    }
    std::size_t entity = entityAt(text + consumed, size - consumed, character);
    if (entity == 0) {
        character = U'&';
    }
    return consumed + entity;
}

constexpr std::size_t kBlock = 64;

// Bit k set when byte k of the block (at most 64 bytes) may start something to decode: an '&'
// or a byte of a multi-byte sequence.
inline std::uint64_t specialBytes(const char* block, std::size_t size) {
    std::uint64_t specials = 0;
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128i ampersand = _mm_set1_epi8('&');
    for (; k + 16 <= size; k += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
        auto found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), bytes)));
        specials |= static_cast<std::uint64_t>(found) << k;
    }
#endif
    for (; k < size; ++k) {
        auto byte = static_cast<unsigned char>(block[k]);
        specials |= static_cast<std::uint64_t>(byte == '&' || byte >= 0x80) << k;
    }
    return specials;
}

// Copies count plain bytes from data + from to target and returns the end of what was
// written. Copies in blocks of 16 while the text holds them: target may then receive up to 15
// bytes past the count, which later writes overwrite (target never runs ahead of the text, so
// the blocks stay within what the text's size allows).
inline char* copyPlain(const char* data, std::size_t size, std::size_t from, std::size_t count,
                       char* target) {
    std::size_t k = 0;
#if defined(__SSE2__)
    for (; k < count && from + k + 16 <= size; k += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + k)));
    }
#endif
    for (; k < count; ++k) {
        target[k] = data[from + k];
    }
    return target + count;
}

}  // namespace

std::size_t escapeAt(const char* text, std::size_t size, char32_t& character, EntityRows rows) {
    return escapeLength(text, size, character, rows);
}

char* decodeToSingleBytePage(std::string_view text, const AnsiCodePage& codePage, char* target,
                             EntityRows rows) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;  // the next byte to decode
    for (std::size_t block = 0; block < size; block += kBlock) {
        const std::size_t blockEnd = std::min(block + kBlock, size);
        // Every special byte of the block is known up front, so finding the next one never waits
        // for the previous unit to be decoded.
        for (std::uint64_t specials = specialBytes(data + block, blockEnd - block); specials != 0;
             specials &= specials - 1) {
            std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(specials));
            if (at < i) {
                continue;  // inside a unit already decoded
            }
            target = copyPlain(data, size, i, at - i, target);
            i = at;
            auto byte = static_cast<unsigned char>(data[i]);
            char32_t character;
            if (byte == '&') {
                i += escapeLength(data + i, size - i, character, rows);
                *target++ = character < 0x80 ? static_cast<char>(character) : codePage.byteFor(character);
                continue;
            }
            auto next = i + 1 < size ? static_cast<unsigned char>(data[i + 1]) : 0;
            if (byte >= 0xC2 && byte <= 0xDF && (next & 0xC0) == 0x80) {  // two bytes: the usual accents
                character = (char32_t(byte & 0x1F) << 6) | (next & 0x3F);
                i += 2;
            } else if ((character = readUtf8(text, i)) == kMalformed) {
                return nullptr;
            }
            *target++ = codePage.byteFor(character);
        }
        if (i < blockEnd) {
            target = copyPlain(data, size, i, blockEnd - i, target);
            i = blockEnd;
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
        i = amp + escapeLength(text.data() + amp, text.size() - amp, character, rows);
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
