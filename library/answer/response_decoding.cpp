#include "answer/response_decoding.h"

#include "text/utf8_reader.h"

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
    std::string_view name;  // between '&' and ';'
    char32_t character;
};

constexpr Entity kRows[] = {
    {"aacute", U'\u00E1'}, {"acirc", U'\u00E2'},  {"atilde", U'\u00E3'}, {"agrave", U'\u00E0'},
    {"Aacute", U'\u00C1'}, {"Acirc", U'\u00C2'},  {"Atilde", U'\u00C3'}, {"Agrave", U'\u00C0'},
    {"eacute", U'\u00E9'}, {"ecirc", U'\u00EA'},  {"Eacute", U'\u00C9'}, {"Ecirc", U'\u00CA'},
    {"iacute", U'\u00ED'}, {"Iacute", U'\u00CD'}, {"oacute", U'\u00F3'}, {"otilde", U'\u00F5'},
    {"ocirc", U'\u00F4'},  {"Oacute", U'\u00D3'}, {"Otilde", U'\u00D5'}, {"Ocirc", U'\u00D4'},
    {"uacute", U'\u00FA'}, {"uuml", U'\u00FC'},   {"Uacute", U'\u00DA'}, {"Uuml", U'\u00DC'},
    {"ccedil", U'\u00E7'}, {"Ccedil", U'\u00C7'}, {"lt", U'<'},          {"gt", U'>'},
    {"quot", U'"'},        {"#39", U'\''},
};

constexpr unsigned long long kAmpWord = wordOf("amp");
constexpr unsigned long long kAmpMask = maskOf("amp");
constexpr std::size_t kAmpLength = 4;  // "amp;"

// XML's own escapes among the rows after &amp;: kept in a payload that arrives as markup.
constexpr bool isXmlEscape(char32_t character) {
    return character == U'<' || character == U'>' || character == U'"' || character == U'\'';
}

// The rows are told apart by the first two bytes of their names, so a multiplicative hash of
// those two bytes places each in its own slot: finding the row of a name is one table load
// and one comparison, with no branch to mispredict (answers mix their escapes at random).
constexpr unsigned kSlotBits = 7;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

constexpr unsigned slotOf(unsigned long long name, std::uint32_t multiplier) {
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(name & 0xFFFF) * multiplier) >>
           (32 - kSlotBits);
}

// Whether the multiplier gives every row, and "amp", a slot of its own.
constexpr bool separatesTheRows(std::uint32_t multiplier) {
    bool taken[kSlots] = {};
    for (const Entity& row : kRows) {
        unsigned slot = slotOf(wordOf(row.name), multiplier);
        if (taken[slot]) {
            return false;
        }
        taken[slot] = true;
    }
    return !taken[slotOf(kAmpWord, multiplier)];
}

// The first odd multiplier from the golden ratio's (0x9E3779B1) up that separates the rows; searching for
// it at compile time took seconds per build.
constexpr std::uint32_t kMultiplier = 0x9E37ED41u;
static_assert(separatesTheRows(kMultiplier),
              "the rows' table changed: find a multiplier that separates them");

struct Slot {
    unsigned long long word;
    unsigned long long mask;
    std::size_t length;  // of "name;"
    char32_t character;
};

// Its zero mask keeps no byte of a name, so no name matches it.
constexpr Slot kEmptySlot{1, 0, 0, 0};

struct RowTable {
    Slot slots[kSlots];

    const Slot& slotFor(unsigned long long name) const { return slots[slotOf(name, kMultiplier)]; }
    static bool matches(const Slot& slot, unsigned long long name) { return (name & slot.mask) == slot.word; }
};

constexpr RowTable tableOf(EntityRows rows) {
    RowTable table{};
    for (Slot& slot : table.slots) {
        slot = kEmptySlot;  // each one written: GCC 12 may leave default member initializers unapplied here
    }
    for (const Entity& row : kRows) {
        if (rows == EntityRows::AccentsOnly && isXmlEscape(row.character)) {
            continue;
        }
        Slot& slot = table.slots[slotOf(wordOf(row.name), kMultiplier)];
        slot = {wordOf(row.name), maskOf(row.name), row.name.size() + 1, row.character};
    }
    return table;
}

constexpr RowTable kAllRows = tableOf(EntityRows::All);
constexpr RowTable kAccentRows = tableOf(EntityRows::AccentsOnly);

const RowTable& tableFor(EntityRows rows) {
    return rows == EntityRows::All ? kAllRows : kAccentRows;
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

// At an '&' (text[0]): the escape's length and character (see escapeAt). Only the full
// table undoes "&amp;" itself (the markup payload keeps it).
std::size_t escapeLength(const char* text, std::size_t size, char32_t& character, EntityRows rows) {
    std::size_t consumed = 1;
    if (rows == EntityRows::All && (wordAt(text + 1, size - 1) & kAmpMask) == kAmpWord) {
        consumed += kAmpLength;
    }
    unsigned long long name = wordAt(text + consumed, size - consumed);
    const Slot& slot = tableFor(rows).slotFor(name);
    if (!RowTable::matches(slot, name)) {
        character = U'&';
        return consumed;
    }
    character = slot.character;
    return consumed + slot.length;
}

constexpr std::size_t kBlock = 64;

// Bytes past a block that its units may read: a name's word after an '&', or a run's two
// 16-byte blocks.
constexpr std::size_t kInteriorReach = 32;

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

// The special bytes of a block left once a unit has been decoded up to `end` bytes into it.
inline std::uint64_t specialsAfter(std::uint64_t specials, std::size_t end) {
    return end < kBlock ? specials & (~0ULL << end) : 0;
}

// Copies the plain bytes data[from, from + count) to target and returns the end of what was
// written. With `roomForBlocks` (32 bytes of text from `from`) a short run goes as two 16-byte
// blocks: target may then receive up to 31 bytes past the run, which later writes overwrite
// (target never runs ahead of the text, so the blocks stay within what its size allows).
inline char* copyRun(const char* from, std::size_t count, char* target, bool roomForBlocks) {
#if defined(__SSE2__)
    if (count <= 32 && roomForBlocks) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
        return target + count;
    }
#endif
    std::memcpy(target, from, count);
    return target + count;
}

// The rows as the decoding for one code page looks them up, each with its byte in the page.
// The full table also holds "amp;", flagged: "&amp;" before a row's name belongs to that
// row's escape ("&amp;lt;"), which the general path decodes.
struct PageSlot {
    unsigned long long word;
    unsigned long long mask;
    std::uint32_t length;  // of "name;"
    char byte;
    bool prefix;
};

struct PageTable {
    PageSlot slots[kSlots];  // every one written by the constructor

    PageTable(EntityRows rows, const AnsiCodePage& codePage) {
        const RowTable& table = tableFor(rows);
        for (std::size_t s = 0; s < kSlots; ++s) {
            const Slot& row = table.slots[s];
            char32_t character = row.character;
            slots[s] = {row.word, row.mask, static_cast<std::uint32_t>(row.length),
                        character < 0x80 ? static_cast<char>(character) : codePage.byteFor(character), false};
        }
        if (rows == EntityRows::All) {
            slots[slotOf(kAmpWord, kMultiplier)] = {kAmpWord, kAmpMask, kAmpLength, '&', true};
        }
    }

    const PageSlot& slotFor(unsigned long long name) const { return slots[slotOf(name, kMultiplier)]; }
};

// Where one decoding stands: the text, the first byte not yet written (a plain run is copied
// when it ends) and where the next byte goes.
struct Decoding {
    std::string_view text;
    const AnsiCodePage& codePage;
    EntityRows rows;
    const PageTable& page;
    std::size_t next = 0;
    char* target;
};

// Any other unit at `at`: an '&' near the end of the text or before "amp;", a longer or a
// malformed sequence. False when the text is not well-formed UTF-8 there.
bool decodeUnit(Decoding& decoding, std::size_t at) {
    const std::string_view text = decoding.text;
    char32_t character;
    std::size_t next = at;
    if (text[at] == '&') {
        next += escapeLength(text.data() + at, text.size() - at, character, decoding.rows);
    } else if ((character = readUtf8(text, next)) == kMalformed) {
        return false;
    }
    decoding.next = next;
    *decoding.target++ =
        character < 0x80 ? static_cast<char>(character) : decoding.codePage.byteFor(character);
    return true;
}

// The units of the block at `block` whose special bytes are `specials`. Far from the text's
// end (kInterior) the usual unit of an escaped payload, an escape of the table, is decoded
// with one word load and one table load, without a branch on which escape it is; the usual
// accent, a two-byte sequence, takes one page lookup anywhere.
template <bool kInterior>
bool decodeBlock(Decoding& decoding, std::size_t block, std::uint64_t specials) {
    const char* data = decoding.text.data();
    const std::size_t size = decoding.text.size();
    std::size_t next = decoding.next;
    char* target = decoding.target;
    while (specials != 0) {
        const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(specials));
        target = copyRun(data + next, at - next, target, kInterior || next + 32 <= size);
        const auto byte = static_cast<unsigned char>(data[at]);
        if (kInterior && byte == '&') {
            unsigned long long name;
            std::memcpy(&name, data + at + 1, 8);
            const PageSlot& slot = decoding.page.slotFor(name);
            const bool hit = (name & slot.mask) == slot.word;
            if (!(hit && slot.prefix)) {
                next = at + 1 + (hit ? slot.length : 0);
                *target++ = hit ? slot.byte : '&';
                specials &= specials - 1;  // an escape holds no other special byte
                continue;
            }
        }
        const auto following = static_cast<unsigned char>(data[at + 1 < size ? at + 1 : at]);
        if (byte >= 0xC2 && byte <= 0xDF && (following & 0xC0) == 0x80) {  // the usual accents
            *target++ = decoding.codePage.byteFor((char32_t(byte & 0x1F) << 6) | (following & 0x3F));
            next = at + 2;
            specials = specialsAfter(specials, next - block);
            continue;
        }
        decoding.target = target;
        if (!decodeUnit(decoding, at)) {
            return false;
        }
        next = decoding.next;
        target = decoding.target;
        specials = specialsAfter(specials, next - block);
    }
    decoding.next = next;
    decoding.target = target;
    return true;
}

}  // namespace

std::size_t escapeAt(const char* text, std::size_t size, char32_t& character, EntityRows rows) {
    return escapeLength(text, size, character, rows);
}

char* decodeToSingleBytePage(std::string_view text, const AnsiCodePage& codePage, char* target,
                             EntityRows rows) {
    const PageTable page(rows, codePage);
    Decoding decoding{text, codePage, rows, page, 0, target};
    const std::size_t size = text.size();
    for (std::size_t block = 0; block < size; block += kBlock) {
        // Every special byte of the block is known up front, so finding the next one never waits
        // for the previous unit to be decoded.
        std::uint64_t specials = specialBytes(text.data() + block, std::min(kBlock, size - block));
        if (decoding.next > block) {
            specials =
                specialsAfter(specials, decoding.next - block);  // inside a unit begun in the block before
        }
        bool decoded = block + kBlock + kInteriorReach <= size
                           ? decodeBlock<true>(decoding, block, specials)
                           : decodeBlock<false>(decoding, block, specials);
        if (!decoded) {
            return nullptr;
        }
    }
    return copyRun(text.data() + decoding.next, size - decoding.next, decoding.target, false);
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
