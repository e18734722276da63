#include "answer/payload_extraction.h"

#include "answer/decoding_path.h"
#include "answer/extraction.h"
#include "answer/response_decoding.h"
#include "text/utf8_reader.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestrel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t kLongestEntityName = 6;  // "aacute"
constexpr std::size_t kLongestEscape = 12;     // "&amp;aacute;"

#if defined(__x86_64__)
// Whether the whole needle lies at one of the places (bits of `both`, counted from `at`) where
// its first and last bytes match; the first such place goes to `found`.
bool wholeNeedleAmong(std::string_view text, std::string_view needle, std::size_t at, std::uint64_t both,
                      std::size_t& found) {
    for (; both != 0; both &= both - 1) {
        std::size_t candidate = at + static_cast<unsigned>(__builtin_ctzll(both));
        if (std::memcmp(text.data() + candidate + 1, needle.data() + 1, needle.size() - 2) == 0) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// The places at or after `at` where both the needle's first byte and its last (`last` bytes
// on) match, in steps of 64; the few found are compared whole. A payload is full of the
// needle's first byte ("/" ends every element), rarely of both. Returns where the stepping
// stopped (no 64 places left), or the needle's place through `found`.
std::size_t candidatesSse2(std::string_view text, std::string_view needle, std::size_t at,
                           std::size_t& found) {
    const std::size_t last = needle.size() - 1;
    const __m128i firstBytes = _mm_set1_epi8(needle.front());
    const __m128i lastBytes = _mm_set1_epi8(needle.back());
    auto candidates = [&](std::size_t place) {
        __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + place));
        __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + place + last));
        return static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(starts, firstBytes), _mm_cmpeq_epi8(ends, lastBytes))));
    };
    for (; at + last + 64 <= text.size(); at += 64) {
        std::uint64_t both = candidates(at) | static_cast<std::uint64_t>(candidates(at + 16)) << 16 |
                             static_cast<std::uint64_t>(candidates(at + 32)) << 32 |
                             static_cast<std::uint64_t>(candidates(at + 48)) << 48;
        if (wholeNeedleAmong(text, needle, at, both, found)) {
            return at;
        }
    }
    return at;
}

// The bytes of the 32 at `place` that equal `byte`.
[[gnu::target("avx2,bmi,bmi2")]] inline __m256i holds(const char* place, __m256i byte) {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(place)), byte);
}

// Where, in steps of 64 from `at`, the first 64 bytes of `ends` that hold `lastByte` begin; the
// first step with fewer than 64 bytes before `size` when none does. Tested 128 bytes at a time,
// with no call in the loop: the needle's last byte is rare.
[[gnu::target("avx2,bmi,bmi2")]] inline std::size_t blocksHolding(const char* ends, std::size_t size,
                                                                  std::size_t at, __m256i lastByte) {
    for (; at + 128 <= size; at += 128) {
        __m256i found = _mm256_or_si256(
            _mm256_or_si256(holds(ends + at, lastByte), holds(ends + at + 32, lastByte)),
            _mm256_or_si256(holds(ends + at + 64, lastByte), holds(ends + at + 96, lastByte)));
        if (!_mm256_testz_si256(found, found)) {
            break;
        }
    }
    for (; at + 64 <= size; at += 64) {
        __m256i found = _mm256_or_si256(holds(ends + at, lastByte), holds(ends + at + 32, lastByte));
        if (!_mm256_testz_si256(found, found)) {
            break;
        }
    }
    return at;
}

// The AVX2 search tests the needle's last byte first, 128 places at once, and the first byte only
// in the blocks where the last one occurs (rarely: the markers end in a letter of the tag).
[[gnu::target("avx2,bmi,bmi2")]] std::size_t candidatesAvx2(std::string_view text, std::string_view needle,
                                                            std::size_t at, std::size_t& found) {
    const std::size_t last = needle.size() - 1;
    if (text.size() < last + 64) {
        return at;
    }
    const __m256i firstBytes = _mm256_set1_epi8(needle.front());
    const __m256i lastBytes = _mm256_set1_epi8(needle.back());
    const std::size_t ends = text.size() - last;
    for (; (at = blocksHolding(text.data() + last, ends, at, lastBytes)) + 64 <= ends; at += 64) {
        const char* place = text.data() + at;
        auto low = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(holds(place, firstBytes), holds(place + last, lastBytes))));
        auto high = static_cast<unsigned>(_mm256_movemask_epi8(
            _mm256_and_si256(holds(place + 32, firstBytes), holds(place + last + 32, lastBytes))));
        if (wholeNeedleAmong(text, needle, at, low | static_cast<std::uint64_t>(high) << 32, found)) {
            return at;
        }
    }
    return at;
}
#endif

// The first place of needle at or after `from`, by the decoding's path.
std::size_t find(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) {
        return npos;
    }
    std::size_t at = from;
#if defined(__x86_64__)
    if (needle.size() >= 2 && decodingPath() != DecodingPath::Plain) {
        std::size_t found = npos;
        at = decodingPath() == DecodingPath::Avx2 ? candidatesAvx2(text, needle, at, found)
                                                  : candidatesSse2(text, needle, at, found);
        if (found != npos) {
            return found;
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

std::string payloadText(std::string response, std::string_view marker, const AnsiCodePage& codePage) {
    EntityRows rows = entityRowsFor(response, marker);
    std::size_t start = find(response, marker, 0);
    if (!codePage.isSingleByte() || !keepsItsPlace(marker) || start == npos) {
        return decodedThenCut(response, marker, codePage, rows);
    }
    // The cut: the character before the marker through the one after the first "/" + marker from
    // the marker on ("/" + marker holds the marker, so its first place is at most one byte before,
    // and none lies before that: it would hold an earlier marker).
    const std::string endTag = std::string("/").append(marker);
    const std::size_t endTagFrom = start > 0 ? start - 1 : 0;
    // The decoding finds the first end tag on its way, so that the answer is read once: it is
    // given the text up to the last one. A longer tag is searched for first.
    const bool endFoundOnTheWay = endTag.size() <= kLongestEndTag;
    std::size_t endTagAt = endFoundOnTheWay ? response.rfind(endTag) : find(response, endTag, endTagFrom);
    if (endTagAt == npos || endTagAt < endTagFrom) {
        return decodedThenCut(response, marker, codePage, rows);
    }
    std::size_t first = start > 0 ? unitStartBefore(response, start, rows) : 0;
    std::size_t afterEndTag = endTagAt + endTag.size();
    std::size_t last = afterEndTag < response.size() ? afterEndTag + unitLength(response, afterEndTag, rows)
                                                     : response.size();
    std::string_view answer = response;
    if (!isWellFormedUtf8(answer.substr(0, first))) {
        return std::string(kPayloadDeclaration);  // a malformed answer decodes to nothing
    }
    const std::size_t declaration = kPayloadDeclaration.size();
    std::string_view element = answer.substr(first, last - first);
    std::string text;
    char* target;
    if (first >= declaration + kDecodingGap) {
        // The usual answer: the envelope before the payload leaves room to decode it in place, in
        // the answer's own buffer, which then becomes the result.
        target = response.data() + declaration;
    } else {
        text.assign(declaration + element.size() + kDecodingSlack, '\0');
        target = text.data() + declaration;
    }
    std::size_t decoded = element.size();
    char* end = endFoundOnTheWay
                    ? decodeElementToSingleBytePage(element, endTag, codePage, target, rows, decoded)
                    : decodeToSingleBytePage(element, codePage, target, rows);
    // What follows the element is still as received: the decoding writes behind what it has read.
    if (!isWellFormedUtf8(answer.substr(first + decoded))) {
        return std::string(kPayloadDeclaration);
    }
    std::string& result = text.empty() ? response : text;
    std::memcpy(result.data(), kPayloadDeclaration.data(), declaration);
    result.resize(end ? static_cast<std::size_t>(end - result.data()) : declaration);
    return std::move(result);
}

}  // namespace kestrel
