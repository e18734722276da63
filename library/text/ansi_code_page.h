// The system ANSI code page of the library's texts: what host programs pass in and get back.
// On Windows it is the system's (GetACP); elsewhere the setting KESTREL32_CODEPAGE chooses it
// (any iconv name; default Windows-1252, the code page of Brazilian Windows). Conversions go
// through the system (system/code_page_converter.h).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class AnsiCodePage {
public:
    // The system's ANSI code page on Windows; elsewhere the one named by KESTREL32_CODEPAGE, or
    // Windows-1252 when it is unset or empty.
    static std::shared_ptr<const AnsiCodePage> fromSettings();
    // Throws std::runtime_error when the system does not know the name, or when the page is not
    // ASCII-compatible (UTF-16, UTF-32, EBCDIC: a byte below 0x80 that is not its ASCII character
    // on its own). Instances are cached.
    static std::shared_ptr<const AnsiCodePage> named(const std::string& name);

    const std::string& name() const { return name_; }

    // UTF-8 to this code page. Characters the code page cannot hold become '?'. Returns
    // nothing when the text is not well-formed UTF-8: a lead byte without the continuation bytes
    // it announces, a continuation byte without a lead, a cut-off sequence, an overlong form or a
    // surrogate. Four-byte sequences are well-formed (one character outside the BMP).
    std::optional<std::string> fromUtf8(std::string_view utf8) const;

    // This code page to UTF-8. Bytes the code page leaves undefined become '?'.
    std::string toUtf8(std::string_view ansi) const;

    // Single-byte pages (Windows-1252 and the like) have a direct table; multi-byte ones don't.
    bool isSingleByte() const { return singleByte_; }
    // The byte of a character on a single-byte page, '?' when the page cannot hold it.
    char byteFor(char32_t c) const {
        unsigned char b = c < 0x10000 ? bmpToByte_[c] : 0;
        return b || c == 0 ? static_cast<char>(b) : '?';
    }

    explicit AnsiCodePage(std::string name);  // use named()

private:
    std::string fromUtf8SingleByte(std::string_view utf8) const;
    std::string fromUtf8ThroughSystem(std::string_view utf8) const;
    std::string toUtf8ThroughSystem(std::string_view ansi) const;

    std::string name_;
    bool utf8_ = false;
    bool singleByte_ = false;
    std::array<char32_t, 256> byteToCodePoint_{};  // single-byte pages; 0xFFFFFFFF: undefined
    std::unique_ptr<unsigned char[]> bmpToByte_;   // single-byte pages; 0 (for non-zero code points): none
};

// Appends the UTF-8 form of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace kestrel
