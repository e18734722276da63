#include "answer/payload_extraction.h"

#include "answer/extraction.h"
#include "answer/response_decoding.h"
#include "text/utf8_reader.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kLongestEntityName = 6;  // "aacute"
constexpr std::size_t kLongestEscape = 12;     // "&amp;aacute;"

// The first place of needle at or after `from`. A payload is full of the needle's first byte
// ("/" ends every element), so places are tested on their first and last bytes, sixty-four at
// once, and only the few where both match are compared whole.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) {
        return npos;
    }
    std::size_t at = from;
#if defined(__SSE2__)
    if (needle.size() >= 2) {
        const std::size_t last = needle.size() - 1;
        const __m128i firstBytes = _mm_set1_epi8(needle.front());
        const __m128i lastBytes = _mm_set1_epi8(needle.back());
        auto candidates = [&](std::size_t place) {
            __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + place));
            __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + place + last));
            return _mm_and_si128(_mm_cmpeq_epi8(starts, firstBytes), _mm_cmpeq_epi8(ends, lastBytes));
        };
        for (; at + last + 64 <= text.size(); at += 64) {
            __m128i any = _mm_or_si128(_mm_or_si128(candidates(at), candidates(at + 16)),
                                       _mm_or_si128(candidates(at + 32), candidates(at + 48)));
            if (_mm_movemask_epi8(any) == 0) {
                continue;
            }
            for (std::size_t quarter = at; quarter < at + 64; quarter += 16) {
                for (auto both = static_cast<unsigned>(_mm_movemask_epi8(candidates(quarter))); both != 0;
                     both &= both - 1) {
                    std::size_t candidate = quarter + static_cast<unsigned>(__builtin_ctz(both));
                    if (std::memcmp(text.data() + candidate + 1, needle.data() + 1, last - 1) == 0) {
                        return candidate;
                    }
                }
            }
        }
    }
#endif
    return text.find(needle, at);  // memmem is not on Windows
}

// The real service sends its payload as markup ("<ns1:TRetLote_GNRE ..."); some answers carry
// it escaped inside another element ("&lt;ns1:TRetLote_GNRE ..."). The first marker tells which.
EntityRows entityRowsFor(std::string_view response, std::string_view marker) {
    std::size_t position = response.find(marker);
    bool markup = position != npos && position > 0 && response[position - 1] == '<';
    return markup ? EntityRows::AccentsOnly : EntityRows::All;
}

// A marker that decoding can neither create nor break lies at the same places in the answer
// as in its decoded text: ASCII holding none of the characters escapes are made of or turn
// into, and too long to hide inside an entity's name. The three service markers are such.
bool keepsItsPlace(std::string_view marker) {
    if (marker.size() <= kLongestEntityName) {
        return false;
    }
    for (char c : marker) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0' || std::strchr("&;<>\"'?", c)) {
            return false;
        }
    }
    return true;
}

// Bytes of the decoding unit (plain byte, UTF-8 sequence or escape) that starts at `at`.
std::size_t unitLength(std::string_view text, std::size_t at, EntityRows rows) {
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '&') {
        char32_t character;
        return escapeAt(text.data() + at, text.size() - at, character, rows);
    }
    std::size_t next = at;
    return byte < 0x80 || readUtf8(text, next) == kMalformed ? 1 : next - at;
}

// Start of the unit that ends at `boundary` (itself the start of a unit). Every '&' starts a
// unit, and an escape starts at an '&' at most kLongestEscape bytes back: walking the units
// from the last '&' in reach finds it; without one, the unit is a plain byte or a UTF-8 sequence.
std::size_t unitStartBefore(std::string_view text, std::size_t boundary, EntityRows rows) {
    std::size_t reach = boundary > kLongestEscape ? boundary - kLongestEscape : 0;
    for (std::size_t ampersand = boundary; ampersand-- > reach;) {
        if (text[ampersand] == '&') {
            std::size_t start = ampersand;
            while (start + unitLength(text, start, rows) < boundary) {
                start += unitLength(text, start, rows);
            }
            return start;
        }
    }
    std::size_t start = boundary - 1;
    while (start > reach && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           boundary - start < 4) {
        --start;
    }
    return start;
}

std::string withDeclaration(std::string_view element) {
    std::string text;
    text.reserve(kPayloadDeclaration.size() + element.size());
    text.append(kPayloadDeclaration).append(element);
    return text;
}

// Decodes the whole answer, then cuts: for the other pages and markers, and for the cuts that
// count from the start of the text.
std::string decodedThenCut(std::string_view response, std::string_view marker, const AnsiCodePage& codePage,
                           EntityRows rows) {
    std::string decoded = fncDecodificaResposta(response, codePage, rows);
    return withDeclaration(cutElement(decoded, marker));
}

}  // namespace

std::string payloadText(std::string_view response, std::string_view marker, const AnsiCodePage& codePage) {
    EntityRows rows = entityRowsFor(response, marker);
    std::size_t start = find(response, marker, 0);
    if (!codePage.isSingleByte() || !keepsItsPlace(marker) || start == npos) {
        return decodedThenCut(response, marker, codePage, rows);
    }
    // "/" + marker holds the marker, so its first place is at most one byte before the marker's.
    std::size_t endTag = find(response, std::string("/").append(marker), start > 0 ? start - 1 : 0);
    if (endTag == npos) {
        return decodedThenCut(response, marker, codePage, rows);
    }
    // The cut: the character before the marker through the one after "/" + marker.
    std::size_t first = start > 0 ? unitStartBefore(response, start, rows) : 0;
    std::size_t afterEndTag = endTag + 1 + marker.size();
    std::size_t last = afterEndTag < response.size() ? afterEndTag + unitLength(response, afterEndTag, rows)
                                                     : response.size();
    if (!isWellFormedUtf8(response.substr(0, first)) || !isWellFormedUtf8(response.substr(last))) {
        return std::string(kPayloadDeclaration);  // a malformed answer decodes to nothing
    }
    std::string text(kPayloadDeclaration.size() + (last - first) + kDecodingSlack, '\0');
    std::memcpy(text.data(), kPayloadDeclaration.data(), kPayloadDeclaration.size());
    char* element = text.data() + kPayloadDeclaration.size();
    char* end = decodeToSingleBytePage(response.substr(first, last - first), codePage, element, rows);
    text.resize(end ? static_cast<std::size_t>(end - text.data()) : kPayloadDeclaration.size());
    return text;
}

}  // namespace kestrel
