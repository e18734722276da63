#include "answer/response_decoding.h"

#include "answer/decoding_path.h"

#include "text/utf8_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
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

// The rows are told apart by the first two bytes of their names, and every name is at least two
// bytes and a ';', so the first four bytes of an escape ('&' and three) are fixed by its row: a
// multiplicative hash of them places each row in its own slot. Finding the row of an escape is
// then one table load and one comparison, with no branch to mispredict (answers mix their
// escapes at random), and the hash is taken straight from the word loaded at the '&'.
constexpr unsigned kSlotBits = 7;
constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;

// `unit`: the eight bytes from an '&' as a word.
constexpr unsigned slotOf(unsigned long long unit, std::uint32_t multiplier) {
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(unit) * multiplier) >> (32 - kSlotBits);
}

// The escape "&name;" as a word (names are at most 6 bytes: it fits).
constexpr unsigned long long unitOf(unsigned long long name) {
    return name << 8 | static_cast<unsigned long long>('&');
}

// Whether the multiplier gives every row, and "amp", a slot of its own.
constexpr bool separatesTheRows(std::uint32_t multiplier) {
    bool taken[kSlots] = {};
    for (const Entity& row : kRows) {
        unsigned slot = slotOf(unitOf(wordOf(row.name)), multiplier);
        if (taken[slot]) {
            return false;
        }
        taken[slot] = true;
    }
    return !taken[slotOf(unitOf(kAmpWord), multiplier)];
}

// The first odd multiplier from the golden ratio's (0x9E3779B1) up that separates the rows; searching for
// it at compile time took seconds per build.
constexpr std::uint32_t kMultiplier = 0x9E377A39u;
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

    const Slot& slotFor(unsigned long long name) const { return slots[slotOf(unitOf(name), kMultiplier)]; }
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
        Slot& slot = table.slots[slotOf(unitOf(wordOf(row.name)), kMultiplier)];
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
constexpr std::size_t npos = std::string_view::npos;

// Bytes past a block that its units may read: a name's word after an '&', or a run's 32 bytes.
constexpr std::size_t kInteriorReach = 32;
static_assert(kInteriorReach <= kDecodingGap, "wide stores would reach bytes not yet read");
// A unit begun in one block ends at most this many bytes into the next ("&amp;aacute;" less one).
constexpr std::size_t kLongestOverrun = 11;
// Before a block is decoded, the text is as received from that many bytes into it on: an end tag
// ending in the next block begins there.
static_assert(kLongestEndTag <= kBlock - kLongestOverrun, "an end tag could begin in bytes already written");

// The interior: the blocks followed by a whole block (see decodeInterior).
constexpr std::size_t kInteriorEnd = 2 * kBlock;
static_assert(kInteriorReach <= kBlock, "the units of an interior block stay within the next one");

// Bit k set when byte k of the block (at most 64 bytes) may start something to decode: an '&'
// or a byte of a multi-byte sequence.
inline std::uint64_t specialBytes(const char* block, std::size_t size) {
    std::uint64_t specials = 0;
    for (std::size_t k = 0; k < size; ++k) {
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
// written. With `roomForBlocks` (32 bytes of text from `from`) a short run goes as one 32-byte
// copy: target may then receive up to 31 bytes past the run, which later writes overwrite
// (target never runs ahead of the text, so the copy stays within what its size allows). The
// copy may overlap the text (a decoding in place).
inline char* copyRun(const char* from, std::size_t count, char* target, bool roomForBlocks) {
    if (count <= 32 && roomForBlocks) {
        char run[32];
        std::memcpy(run, from, 32);  // loaded whole before it is stored: two moves, or one
        std::memcpy(target, run, 32);
        return target + count;
    }
    std::memmove(target, from, count);
    return target + count;
}

// The rows as the decoding for one code page looks them up, each with its byte in the page, by
// the word loaded at an '&' ("&name;" and what follows). "&amp;" is no slot here: "&amp;" before
// a row's name belongs to that row's escape ("&amp;lt;"), which the general path decodes, so a
// miss is checked for "&amp;" instead (a miss is rare, a hit the usual unit).
struct PageTable {
    // Per slot: the escape's word ('&' and "name;"), the mask of its bytes (zero never matches:
    // no word is zero) and what the escape takes, then its byte in the page. Apart, so that each
    // is one load by a scaled index.
    unsigned long long units[kSlots];
    unsigned long long masks[kSlots];
    std::uint8_t consumed[kSlots];
    char bytes[kSlots];
    unsigned long long ampUnit;  // "&amp;" as a word when the rows undo it, else no unit's value

    PageTable(EntityRows rows, const AnsiCodePage& codePage) {
        const RowTable& table = tableFor(rows);
        for (std::size_t s = 0; s < kSlots; ++s) {
            const Slot& row = table.slots[s];
            char32_t character = row.character;
            units[s] = unitOf(row.word);
            masks[s] = row.mask << 8 | (row.mask != 0 ? 0xFF : 0);
            consumed[s] = static_cast<std::uint8_t>(row.length + 1);
            bytes[s] = character < 0x80 ? static_cast<char>(character) : codePage.byteFor(character);
        }
        ampUnit = rows == EntityRows::All ? unitOf(kAmpWord) : ~0ULL;
    }

    bool matches(unsigned long long unit, unsigned slot) const { return (unit & masks[slot]) == units[slot]; }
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
    std::string_view endTag{};  // once found, the text ends after it (see endAfterTag) and it is emptied
};

// Ends the text after the end tag at `place` and the unit after it, and stops looking for it.
void endAfterTag(Decoding& decoding, std::size_t place) {
    std::size_t end = place + decoding.endTag.size();
    if (end < decoding.text.size()) {
        end += unitLength(decoding.text, end, decoding.rows);
    }
    decoding.text = decoding.text.substr(0, end);
    decoding.endTag = {};
}

// Looks for the end tag where its last byte is among the 64 bytes at `block` (it may begin in
// the block before, not yet written over: see kLongestEndTag), and ends the text there when it is.
[[gnu::noinline]] bool findsEndTagEndingIn(Decoding& decoding, const char* block) {
    const std::string_view tag = decoding.endTag;
    const char* const data = decoding.text.data();
    for (std::size_t k = 0; k < kBlock; ++k) {
        const std::size_t after = static_cast<std::size_t>(block - data) + k + 1;  // the tag's end
        if (block[k] == tag.back() && after >= tag.size() &&
            std::memcmp(data + after - tag.size(), tag.data(), tag.size()) == 0) {
            endAfterTag(decoding, after - tag.size());
            return true;
        }
    }
    return false;
}

// The end tag's first place from `from` on, past the blocks that looked for it.
void findEndTagFrom(Decoding& decoding, std::size_t from) {
    std::size_t place = decoding.text.find(decoding.endTag, from);
    if (place != npos) {
        endAfterTag(decoding, place);
    }
}

// Any other unit at `at`: an '&' near the end of the text or before "amp;", a longer or a
// malformed sequence. False when the text is not well-formed UTF-8 there. Rare, so kept out
// of the loops.
[[gnu::noinline]] bool decodeUnit(Decoding& decoding, std::size_t at) {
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

// The usual accent: a two-byte sequence (lead and following byte), or 0 when it is not one.
inline char32_t twoByteCharacter(unsigned lead, unsigned following) {
    bool twoBytes = lead - 0xC2 <= 0xDF - 0xC2 && (following & 0xC0) == 0x80;
    return twoBytes ? (char32_t(lead & 0x1F) << 6) | (following & 0x3F) : 0;
}

// The units of the last blocks (less than a block of text after them), every
// read and write kept within the text.
[[gnu::noinline]] bool decodeEdgeBlock(Decoding& decoding, std::size_t block, std::uint64_t specials) {
    const char* data = decoding.text.data();
    const std::size_t size = decoding.text.size();
    while (specials != 0) {
        const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(specials));
        decoding.target =
            copyRun(data + decoding.next, at - decoding.next, decoding.target, decoding.next + 32 <= size);
        const auto lead = static_cast<unsigned char>(data[at]);
        const auto following = static_cast<unsigned char>(data[at + 1 < size ? at + 1 : at]);
        if (char32_t character = twoByteCharacter(lead, following)) {
            *decoding.target++ = decoding.codePage.byteFor(character);
            decoding.next = at + 2;
        } else if (!decodeUnit(decoding, at)) {
            return false;
        }
        specials = specialsAfter(specials, decoding.next - block);
    }
    return true;
}

// The blocks with a whole block of text after them, through the path's Lanes (the specials of a
// 64-byte block, 32-byte copies). The usual unit of an escaped payload, an escape of the table,
// is decoded with one word load and one table load, without a branch on which escape it is; the
// usual accent, a two-byte sequence, takes one page lookup. Everything stays in registers from
// block to block; the rare units go through decodeUnit. Returns the first block left for the
// edge code, or npos when the text is not well-formed UTF-8.
//
// The specials of the next block are found before the units of this one are decoded: the loads
// and the comparisons are then done by the time the last unit is, instead of starting only once
// the loop has left the block (an exit that depends on how many units the block holds). A unit
// that runs into the next block is an escape, which holds no special byte, or an accent or a
// rare unit, which clear what they took of the next block's specials.
template <class Lanes, bool kLookForTheEnd>
inline std::size_t decodeInterior(Decoding& decoding, std::size_t from) {
    const char* const data = decoding.text.data();
    const std::size_t size = decoding.text.size();
    const PageTable& page = decoding.page;
    const AnsiCodePage& codePage = decoding.codePage;
    const char* in = data + decoding.next;  // the first byte not yet written
    char* out = decoding.target;
    const char* base = data + from;
    if (size < kInteriorEnd || base > data + size - kInteriorEnd) {
        return from;
    }
    const char* const last = data + size - kInteriorEnd;
    // Looking for the element's end, each block is looked at with its specials; once found, the
    // end is nearer and the rest is decoded without looking.
    const auto tagEnds = Lanes::tagEnds(kLookForTheEnd ? decoding.endTag : "//");  // unused when not looking
    if (kLookForTheEnd && findsEndTagEndingIn(decoding, base)) {
        return from;
    }
    // Only the first block may begin with what a unit of the block before took.
    std::uint64_t ahead = Lanes::specials(base) & (~0ULL << (in > base ? in - base : 0));
    for (; base <= last; base += kBlock) {
        std::uint64_t specials = ahead;
        ahead = Lanes::specials(base + kBlock);
        if (kLookForTheEnd && __builtin_expect(Lanes::mayEndTag(base + kBlock, tagEnds), 0) &&
            findsEndTagEndingIn(decoding, base + kBlock)) {
            break;
        }
        while (specials != 0) {
            const char* const at = base + __builtin_ctzll(specials);
            Lanes::copy32(out, in);
            if (__builtin_expect(at - in > 32, 0)) {
                for (std::size_t copied = 32; copied < static_cast<std::size_t>(at - in); copied += 32) {
                    Lanes::copy32(out + copied, in + copied);
                }
            }
            out += at - in;
            unsigned long long unit;
            std::memcpy(&unit, at, 8);
            const unsigned slot = slotOf(unit, kMultiplier);
            if (__builtin_expect(page.matches(unit, slot), 1)) {
                in = at + page.consumed[slot];
                *out++ = page.bytes[slot];
                specials &= specials - 1;  // an escape holds no other special byte
                if (specials == 0) {
                    break;  // tested right where the bit is cleared, by the flags that clears it
                }
                continue;
            }
            const auto lead = static_cast<unsigned char>(unit);
            if (lead == '&') {
                // Not a row: a plain '&', or "&amp;", which with a row's name after it is that
                // row's escape ("&amp;lt;" is "<").
                std::size_t taken = 1;
                char byte = '&';
                if ((unit & 0xFFFFFFFFFFULL) == page.ampUnit) {
                    std::memcpy(&unit, at + kAmpLength, 8);  // from the ';' of "&amp;", made an '&'
                    unit = (unit & ~0xFFULL) | static_cast<unsigned long long>('&');
                    const unsigned row = slotOf(unit, kMultiplier);
                    const bool escaped = page.matches(unit, row);
                    taken = kAmpLength + (escaped ? page.consumed[row] : 1);
                    byte = escaped ? page.bytes[row] : '&';
                }
                in = at + taken;
                *out++ = byte;
                specials &= specials - 1;
                continue;
            } else if (char32_t character = twoByteCharacter(lead, static_cast<unsigned char>(unit >> 8))) {
                *out++ = codePage.byteFor(character);
                in = at + 2;
                specials &= specials - 1;
                specials &= specials - 1;  // the following byte, when it lies in this block
                if (__builtin_expect(in > base + kBlock, 0)) {
                    ahead &= ~1ULL;  // or when it is the next block's first
                }
                continue;
            }
            decoding.target = out;
            if (!decodeUnit(decoding, static_cast<std::size_t>(at - data))) {
                return npos;
            }
            in = data + decoding.next;
            out = decoding.target;
            specials = specialsAfter(specials, static_cast<std::size_t>(in - base));
            if (in > base + kBlock) {
                ahead = specialsAfter(ahead, static_cast<std::size_t>(in - base) - kBlock);
            }
        }
    }
    decoding.next = static_cast<std::size_t>(in - data);
    decoding.target = out;
    return static_cast<std::size_t>(base - data);
}

// The whole text: the interior blocks through the path's Lanes, the last ones through the edge code.
template <class Lanes, bool kLookForTheEnd>
inline char* decodeWith(Decoding& decoding) {
    const char* data = decoding.text.data();
    std::size_t block = 0;
    if (kLookForTheEnd) {
        block = decodeInterior<Lanes, true>(decoding, 0);
        if (block == npos) {
            return nullptr;
        }
        if (!decoding.endTag.empty()) {
            // Not in the blocks looked at: up to one block past the interior, if it had any.
            const std::size_t looked = decoding.text.size() >= kInteriorEnd ? block + kBlock : 0;
            findEndTagFrom(decoding,
                           looked >= decoding.endTag.size() ? looked + 1 - decoding.endTag.size() : 0);
        }
    }
    block = decodeInterior<Lanes, false>(decoding, block);
    if (block == npos) {
        return nullptr;
    }
    const std::size_t size = decoding.text.size();
    for (; block < size; block += kBlock) {
        std::uint64_t specials = specialsAfter(specialBytes(data + block, std::min(kBlock, size - block)),
                                               decoding.next > block ? decoding.next - block : 0);
        if (!decodeEdgeBlock(decoding, block, specials)) {
            return nullptr;
        }
    }
    return copyRun(data + decoding.next, size - decoding.next, decoding.target, false);
}

// Words of eight bytes: the special bytes of each found with a few exact bit operations.
struct PlainLanes {
    static std::uint64_t specials(const char* block) {
        constexpr unsigned long long kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        constexpr unsigned long long kHigh = 0x8080808080808080ULL;
        std::uint64_t specials = 0;
        for (std::size_t k = 0; k < kBlock; k += 8) {
            unsigned long long word;
            std::memcpy(&word, block + k, 8);
            unsigned long long ampersands = word ^ 0x2626262626262626ULL;  // '&' bytes become zero
            unsigned long long zero = ~(((ampersands & kLow7) + kLow7) | ampersands | kLow7);
            unsigned long long flags = (zero | word) & kHigh;  // the top bit of each special byte
            specials |= ((flags >> 7) * 0x0102040810204080ULL >> 56) << k;  // eight bits, in order
        }
        return specials;
    }
    static void copy32(char* target, const char* from) { copyRun(from, 0, target, true); }
    static std::string_view tagEnds(std::string_view tag) { return tag; }
    // Whether a byte of the 64 at `block` may end the tag: its last byte, with its first the
    // tag's length before.
    static bool mayEndTag(const char* block, std::string_view tag) {
        const char* const end = block + kBlock;
        for (const char* last = block;
             (last = static_cast<const char*>(std::memchr(last, tag.back(), end - last))) != nullptr;
             ++last) {
            if (*(last - (tag.size() - 1)) == tag.front()) {
                return true;
            }
        }
        return false;
    }
};

char* decodePlain(Decoding& decoding) {
    return decoding.endTag.empty() ? decodeWith<PlainLanes, false>(decoding)
                                   : decodeWith<PlainLanes, true>(decoding);
}

#if defined(__x86_64__)
// SSE2 is part of x86-64 itself: no attribute needed.
struct Sse2Lanes {
    static std::uint64_t specials(const char* block) {
        const __m128i ampersand = _mm_set1_epi8('&');
        std::uint64_t specials = 0;
        for (std::size_t k = 0; k < kBlock; k += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
            auto found = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), bytes)));
            specials |= static_cast<std::uint64_t>(found) << k;
        }
        return specials;
    }
    static void copy32(char* target, const char* from) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 16), high);
    }
    struct TagEnds {
        __m128i first;
        __m128i last;
        std::size_t distance;  // from the first byte to the last
    };
    static TagEnds tagEnds(std::string_view tag) {
        return {_mm_set1_epi8(tag.front()), _mm_set1_epi8(tag.back()), tag.size() - 1};
    }
    static bool mayEndTag(const char* block, const TagEnds& ends) {
        __m128i found = _mm_setzero_si128();
        for (std::size_t k = 0; k < kBlock; k += 16) {
            __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k));
            __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + k - ends.distance));
            found = _mm_or_si128(
                found, _mm_and_si128(_mm_cmpeq_epi8(lasts, ends.last), _mm_cmpeq_epi8(firsts, ends.first)));
        }
        return _mm_movemask_epi8(found) != 0;
    }
};

char* decodeSse2(Decoding& decoding) {
    return decoding.endTag.empty() ? decodeWith<Sse2Lanes, false>(decoding)
                                   : decodeWith<Sse2Lanes, true>(decoding);
}

#define KESTREL_AVX2 gnu::target("avx2,bmi,bmi2")

struct Avx2Lanes {
    [[KESTREL_AVX2]] static std::uint64_t specials(const char* block) {
        const __m256i ampersand = _mm256_set1_epi8('&');
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        auto lowFound = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(low, ampersand), low)));
        auto highFound = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(high, ampersand), high)));
        return lowFound | static_cast<std::uint64_t>(highFound) << 32;
    }
    struct TagEnds {
        __m256i first;
        __m256i last;
        std::size_t distance;  // from the first byte to the last
    };
    [[KESTREL_AVX2]] static TagEnds tagEnds(std::string_view tag) {
        return {_mm256_set1_epi8(tag.front()), _mm256_set1_epi8(tag.back()), tag.size() - 1};
    }
    // As PlainLanes::mayEndTag (a tag's first and last bytes are rarely that far apart in a text,
    // while its last alone may be a common letter).
    [[KESTREL_AVX2]] static bool mayEndTag(const char* block, const TagEnds& ends) {
        const char* firsts = block - ends.distance;
        __m256i low = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block)), ends.last),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(firsts)), ends.first));
        __m256i high = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32)), ends.last),
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(firsts + 32)), ends.first));
        __m256i found = _mm256_or_si256(low, high);
        return !_mm256_testz_si256(found, found);
    }
    [[KESTREL_AVX2]] static void copy32(char* target, const char* from) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
    }
};

// Compiled whole for AVX2 (the loops inlined into it, flatten), and called only when the CPU has it.
[[KESTREL_AVX2, gnu::flatten]] char* decodeAvx2(Decoding& decoding) {
    return decoding.endTag.empty() ? decodeWith<Avx2Lanes, false>(decoding)
                                   : decodeWith<Avx2Lanes, true>(decoding);
}
#endif

char* decodeOnPath(Decoding& decoding, DecodingPath path) {
#if defined(__x86_64__)
    switch (path) {
        case DecodingPath::Avx2:
            return decodeAvx2(decoding);
        case DecodingPath::Sse2:
            return decodeSse2(decoding);
        case DecodingPath::Plain:
            break;
    }
#else
    (void)path;
#endif
    return decodePlain(decoding);
}

}  // namespace

std::size_t escapeAt(const char* text, std::size_t size, char32_t& character, EntityRows rows) {
    return escapeLength(text, size, character, rows);
}

char* decodeToSingleBytePage(std::string_view text, const AnsiCodePage& codePage, char* target,
                             EntityRows rows) {
    const PageTable page(rows, codePage);
    Decoding decoding{text, codePage, rows, page, 0, target};
    return decodeOnPath(decoding, decodingPath());
}

char* decodeElementToSingleBytePage(std::string_view text, std::string_view endTag,
                                    const AnsiCodePage& codePage, char* target, EntityRows rows,
                                    std::size_t& decoded) {
    const PageTable page(rows, codePage);
    Decoding decoding{text, codePage, rows, page, 0, target, endTag};
    char* written = decodeOnPath(decoding, decodingPath());
    decoded = decoding.text.size();
    return written;
}

std::size_t unitLength(std::string_view text, std::size_t at, EntityRows rows) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '&') {
        char32_t character;
        return escapeLength(text.data() + at, text.size() - at, character, rows);
    }
    std::size_t next = at;
    return byte < 0x80 || readUtf8(text, next) == kMalformed ? 1 : next - at;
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
