#include "text/ansi_code_page.h"

#include "system/code_page_converter.h"
#include "text/utf8_reader.h"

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

constexpr char32_t kUndefined = 0xFFFFFFFF;

std::string normalized(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// The library's texts are NUL-terminated byte strings whose markup, digits and messages are
// ASCII: a page that gives a byte below 0x80 another meaning (UTF-16 makes NULs of every other
// byte, EBCDIC moves the letters) would cut or garble every result. The East Asian pages that
// show 0x5C and 0x7E as the yen (or won) sign and the overline keep them single bytes: accepted.
void requireAsciiCompatible(const system::CodePageConverter& converter, const std::string& name) {
    for (int b = 1; b < 0x80; ++b) {
        char32_t character = 0;
        const bool single = converter.decodeByte(static_cast<unsigned char>(b), character) ==
                            system::CodePageConverter::ByteKind::Character;
        if (!single || (character != static_cast<char32_t>(b) && b != 0x5C && b != 0x7E)) {
            throw std::runtime_error(
                "código de página incompatível com ASCII: " + name +
                " (KESTREL32_CODEPAGE precisa de uma página em que os bytes abaixo de 0x80 "
                "sejam ASCII, como WINDOWS-1252 ou UTF-8)");
        }
    }
}

}  // namespace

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
    return named(system::ansiCodePageName());
}

std::shared_ptr<const AnsiCodePage> AnsiCodePage::named(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const AnsiCodePage>> cache;
    std::string key = normalized(name);
    std::lock_guard lock(mutex);
    auto& entry = cache[key];
    if (!entry) {
        entry = std::make_shared<const AnsiCodePage>(key);
    }
    return entry;
}

// A page is single-byte when the system maps every byte on its own (no byte starts a longer
// sequence); its two tables then come from the system itself, byte by byte.
AnsiCodePage::AnsiCodePage(std::string name) : name_(std::move(name)) {
    utf8_ = name_ == "UTF-8" || name_ == "UTF8";
    if (utf8_) {
        return;
    }
    const system::CodePageConverter converter(name_);
    requireAsciiCompatible(converter, name_);
    singleByte_ = true;
    for (int b = 0; b < 256 && singleByte_; ++b) {
        char32_t character = 0;
        switch (converter.decodeByte(static_cast<unsigned char>(b), character)) {
            case system::CodePageConverter::ByteKind::Character:
                byteToCodePoint_[b] = character;
                break;
            case system::CodePageConverter::ByteKind::Undefined:
                byteToCodePoint_[b] = kUndefined;
                break;
            case system::CodePageConverter::ByteKind::LeadByte:
                singleByte_ = false;  // a lead byte of a multi-byte page
                break;
        }
    }
    for (int b = 0; b < 0x80 && singleByte_; ++b) {
        singleByte_ = byteToCodePoint_[b] == static_cast<char32_t>(b);  // the fast path copies ASCII as is
    }
    if (!singleByte_) {
        return;
    }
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
    return singleByte_ ? fromUtf8SingleByte(utf8) : fromUtf8ThroughSystem(utf8);
}

std::string AnsiCodePage::fromUtf8SingleByte(std::string_view utf8) const {
    std::string out;
    out.resize(utf8.size());
    char* target = out.data();
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t run = asciiRun(utf8.data() + i, utf8.size() - i);
        std::memcpy(target, utf8.data() + i, run);
        target += run;
        i += run;
        if (i < utf8.size()) {
            char32_t c = readUtf8(utf8, i);
            unsigned char b = c < 0x10000 ? bmpToByte_[c] : 0;
            *target++ = b ? static_cast<char>(b) : '?';
        }
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
}

std::string AnsiCodePage::fromUtf8ThroughSystem(std::string_view utf8) const {
    return system::CodePageConverter(name_).fromUtf8(utf8);
}

std::string AnsiCodePage::toUtf8(std::string_view ansi) const {
    if (utf8_) {
        return std::string(ansi);
    }
    if (!singleByte_) {
        return toUtf8ThroughSystem(ansi);
    }
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 8);
    for (std::size_t i = 0; i < ansi.size();) {
        std::size_t run = asciiRun(ansi.data() + i, ansi.size() - i);
        out.append(ansi.substr(i, run));
        i += run;
        if (i < ansi.size()) {
            char32_t c = byteToCodePoint_[static_cast<unsigned char>(ansi[i++])];
            appendUtf8(out, c == kUndefined ? U'?' : c);
        }
    }
    return out;
}

std::string AnsiCodePage::toUtf8ThroughSystem(std::string_view ansi) const {
    return system::CodePageConverter(name_).toUtf8(ansi);
}

}  // namespace kestrel
