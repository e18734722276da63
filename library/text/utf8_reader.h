// Strict UTF-8 reading shared by the conversions.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestrel {

inline constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes the sequence at text[position] and advances position past it; returns kMalformed
// (position unchanged) for a sequence that is not well-formed UTF-8 (RFC 3629: no overlong
// forms, no surrogates, nothing above U+10FFFF).
inline char32_t readUtf8(std::string_view text, std::size_t& position) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    auto continuation = [&](std::size_t i, unsigned char low, unsigned char high) {
        return i < text.size() && byte(i) >= low && byte(i) <= high;
    };
    std::size_t i = position;
    unsigned char lead = byte(i);
    if (lead < 0x80) {
        position = i + 1;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1, 0x80, 0xBF)) {
        position = i + 2;
        return (char32_t(lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;   // E0 80..9F would be overlong
        unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // ED A0..BF would be a surrogate
        if (continuation(i + 1, low, high) && continuation(i + 2, 0x80, 0xBF)) {
            position = i + 3;
            return (char32_t(lead & 0x0F) << 12) | (char32_t(byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
        }
        return kMalformed;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (continuation(i + 1, low, high) && continuation(i + 2, 0x80, 0xBF) &&
            continuation(i + 3, 0x80, 0xBF)) {
            position = i + 4;
            return (char32_t(lead & 0x07) << 18) | (char32_t(byte(i + 1) & 0x3F) << 12) |
                   (char32_t(byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
        }
    }
    return kMalformed;
}

// Length of the leading run of ASCII bytes, eight at a time.
inline std::size_t asciiRun(const char* data, std::size_t size) {
    std::size_t i = 0;
    while (i + 8 <= size) {
        unsigned long long word;
        std::memcpy(&word, data + i, 8);
        if (word & 0x8080808080808080ULL) {
            break;
        }
        i += 8;
    }
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80) {
        ++i;
    }
    return i;
}

// True when the whole text is well-formed UTF-8.
inline bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        i += asciiRun(text.data() + i, text.size() - i);
        if (i < text.size() && readUtf8(text, i) == kMalformed) {
            return false;
        }
    }
    return true;
}

}  // namespace kestrel
