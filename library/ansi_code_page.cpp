/*
 * Converts text between UTF-8 and a named ANSI code page, in both directions. Building a page
 * probes iconv with each byte value on its own; if every byte stands alone and ASCII maps to
 * itself, the page gets two lookup tables and later conversions need no iconv. Other pages open a
 * converter for each call, and a UTF-8 page passes text through. Unconvertible characters become
 * '?', while malformed UTF-8 given to fromUtf8 yields nullopt. Pages are built once per normalized
 * name and shared from a locked cache.
 */
#include "ansi_code_page.h"

#include "utf8_reader.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kestrel {
namespace {

// Lies above U+10FFFF, the last code point, so it cannot be mistaken for a character a byte maps
// to.
constexpr char32_t kUndefined = 0xFFFFFFFF;
constexpr const char* kDefaultCodePage = "WINDOWS-1252";

class Iconv {
public:
    Iconv(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {
        // Throwing here means the destructor does not run, so iconv_close never receives the
        // invalid handle.
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("código de página desconhecido: " + (to == "UTF-32LE" ? from : to));
        }
    }
    ~Iconv() { iconv_close(handle_); }
    // A copy would hold the same descriptor and close it a second time.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts the input, turning what cannot be converted into '?' (replacement bytes must be
    // valid in the target). Input sequences that iconv finds invalid are skipped one byte at a time.
    std::string convert(std::string_view input, std::string_view replacement) {
        std::string output;
        output.resize(input.size() * 4 + 16);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = 0;
        // Puts the descriptor back in its initial shift state, so nothing carries over from an
        // earlier conversion.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        while (inLeft > 0) {
            char* out = output.data() + used;
            std::size_t outLeft = output.size() - used;
            std::size_t result = iconv(handle_, &in, &inLeft, &out, &outLeft);
            used = output.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            // iconv has already moved `in` and lowered inLeft past what it converted, and `used`
            // keeps that output, so the next round resumes there with more room.
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL: one unconvertible or undefined character.
            output.resize(std::max(output.size(), used + replacement.size() + 16));
            std::memcpy(output.data() + used, replacement.data(), replacement.size());
            used += replacement.size();
            std::size_t skip = 1;
            // A character the page lacks is skipped whole, so it gives one '?' and not one per
            // byte: for a three-byte character, next - position is 3. Other sources advance a
            // single byte.
            if (errno == EILSEQ && sourceIsUtf8_) {
                std::size_t position = static_cast<std::size_t>(in - input.data());
                std::size_t next = position;
                if (readUtf8(input, next) != kMalformed) {
                    skip = next - position;
                }
            }
            // Keeps the unsigned inLeft from wrapping below zero.
            skip = std::min(skip, inLeft);
            in += skip;
            inLeft -= skip;
        }
        output.resize(used);
        return output;
    }

    iconv_t handle() const { return handle_; }
    bool sourceIsUtf8_ = false;

private:
    iconv_t handle_;
};

// Makes "windows-1252" and "WINDOWS-1252" one cache key, and lets the constructor compare against
// upper-case names only. The cast matters because toupper is undefined for negative char values.
std::string normalized(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace

// Expects a real code point, which is why toUtf8 swaps kUndefined for '?' first. U+00E9 takes the
// two-byte branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::shared_ptr<const AnsiCodePage> AnsiCodePage::fromSettings() {
    const char* setting = std::getenv("KESTREL32_CODEPAGE");
    // An empty variable counts as unset.
    return named(setting && *setting ? setting : kDefaultCodePage);
}

std::shared_ptr<const AnsiCodePage> AnsiCodePage::named(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnsiCodePage>> cache;
    std::string key = normalized(name);
    // Held during construction too, so two threads asking for a new page cannot both build it. If
    // the constructor throws, the entry stays null and the next call tries again.
    std::lock_guard lock(mutex);
    auto& entry = cache[key];
    if (!entry) {
        entry = std::make_shared<const AnsiCodePage>(key);
    }
    return entry;
}

// A page is single-byte when iconv maps every byte on its own (no byte starts a longer
// sequence); its two tables then come from iconv itself, byte by byte.
AnsiCodePage::AnsiCodePage(std::string name) : name_(std::move(name)) {
    utf8_ = name_ == "UTF-8" || name_ == "UTF8";
    if (utf8_) {
        return;
    }
    Iconv toUtf32("UTF-32LE", name_);
    singleByte_ = true;
    for (int b = 0; b < 256 && singleByte_; ++b) {
        char in = static_cast<char>(b);
        char* inPointer = &in;
        std::size_t inLeft = 1;
        char32_t out = 0;
        char* outPointer = reinterpret_cast<char*>(&out);
        std::size_t outLeft = sizeof out;
        // Each byte must be judged alone, without state left by the one before.
        iconv(toUtf32.handle(), nullptr, nullptr, nullptr, nullptr);
        std::size_t result = iconv(toUtf32.handle(), &inPointer, &inLeft, &outPointer, &outLeft);
        // outLeft reaches 0 when exactly one four-byte code point was written; UTF-32LE adds no
        // byte order mark that would fill `out` instead.
        if (result != static_cast<std::size_t>(-1) && outLeft == 0) {
            byteToCodePoint_[b] = out;
        } else if (errno == EILSEQ) {
            // A byte with no character assigned does not stop the page from being single-byte.
            byteToCodePoint_[b] = kUndefined;
        } else {
            singleByte_ = false;  // an incomplete sequence: a lead byte of a multi-byte page
        }
    }
    // An EBCDIC page, for instance, passes the first loop but fails here, and is then converted
    // through iconv.
    for (int b = 0; b < 0x80 && singleByte_; ++b) {
        singleByte_ = byteToCodePoint_[b] == static_cast<char32_t>(b);  // the fast path copies ASCII as is
    }
    if (!singleByte_) {
        return;
    }
    // make_unique zeroes the array, and 0 means that the page has no byte for the character. Byte
    // 0 is therefore left out of the loop below.
    bmpToByte_ = std::make_unique<unsigned char[]>(0x10000);
    for (int b = 255; b >= 1; --b) {  // lowest byte wins when two bytes share a character
        char32_t c = byteToCodePoint_[b];
        if (c != kUndefined && c < 0x10000) {
            bmpToByte_[c] = static_cast<unsigned char>(b);
        }
    }
}

std::optional<std::string> AnsiCodePage::fromUtf8(std::string_view utf8) const {
    // One validation pass first: a malformed text gives nothing, whatever the page.
    for (std::size_t i = 0; i < utf8.size();) {
        i += asciiRun(utf8.data() + i, utf8.size() - i);
        if (i < utf8.size() && readUtf8(utf8, i) == kMalformed) {
            return std::nullopt;
        }
    }
    if (utf8_) {
        return std::string(utf8);
    }
    return singleByte_ ? fromUtf8SingleByte(utf8) : fromUtf8ThroughIconv(utf8);
}

// Relies on fromUtf8 having validated the text: the result of readUtf8 is not compared with
// kMalformed here.
std::string AnsiCodePage::fromUtf8SingleByte(std::string_view utf8) const {
    std::string out;
    // Each character takes at least one input byte and writes exactly one, so the input's size is
    // enough. On WINDOWS-1252, "aé€" shrinks from 6 bytes to 3: 61 E9 80.
    out.resize(utf8.size());
    char* target = out.data();
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t run = asciiRun(utf8.data() + i, utf8.size() - i);
        std::memcpy(target, utf8.data() + i, run);
        target += run;
        i += run;
        if (i < utf8.size()) {
            char32_t c = readUtf8(utf8, i);
            // The range test keeps characters beyond U+FFFF from indexing past the table; they
            // become '?'.
            unsigned char b = c < 0x10000 ? bmpToByte_[c] : 0;
            *target++ = b ? static_cast<char>(b) : '?';
        }
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

std::string AnsiCodePage::fromUtf8ThroughIconv(std::string_view utf8) const {
    // A converter of its own for each call keeps iconv's state out of the shared page object.
    Iconv converter(name_, "UTF-8");
    converter.sourceIsUtf8_ = true;
    return converter.convert(utf8, "?");
}

std::string AnsiCodePage::toUtf8(std::string_view ansi) const {
    if (utf8_) {
        // Unlike fromUtf8, this direction does not check that the bytes are well formed.
        return std::string(ansi);
    }
    if (!singleByte_) {
        return toUtf8ThroughIconv(ansi);
    }
    std::string out;
    // Room for one byte in eight growing to two: 800 bytes reserve 900. Denser text just makes the
    // string grow.
    out.reserve(ansi.size() + ansi.size() / 8);
    for (std::size_t i = 0; i < ansi.size();) {
        std::size_t run = asciiRun(ansi.data() + i, ansi.size() - i);
        out.append(ansi.substr(i, run));
        i += run;
        if (i < ansi.size()) {
            // Without the cast, a byte such as 0xE9 could be a negative index where char is
            // signed.
            char32_t c = byteToCodePoint_[static_cast<unsigned char>(ansi[i++])];
            appendUtf8(out, c == kUndefined ? U'?' : c);
        }
    }
    return out;
}

std::string AnsiCodePage::toUtf8ThroughIconv(std::string_view ansi) const {
    // sourceIsUtf8_ stays false, so each byte iconv rejects gives its own '?'.
    Iconv converter("UTF-8", name_);
    return converter.convert(ansi, "?");
}

}  // namespace kestrel
