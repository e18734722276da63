// The system's conversions between one code page and UTF-8: iconv on Linux,
// MultiByteToWideChar/WideCharToMultiByte on Windows. AnsiCodePage builds its tables and its
// multi-byte conversions on these.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::system {

// The name of the ANSI code page when nothing else is asked for: on Windows the system's
// (GetACP, as "CP1252"); elsewhere the setting KESTREL32_CODEPAGE, or WINDOWS-1252.
std::string ansiCodePageName();

class CodePageConverter {
public:
    // Throws std::runtime_error ("código de página desconhecido: ...") for a name the system does
    // not know.
    explicit CodePageConverter(std::string name);

    enum class ByteKind { Character, Undefined, LeadByte };
    // What one byte is on its own: a character, a byte the page leaves undefined, or the first
    // byte of a longer sequence (a multi-byte page).
    ByteKind decodeByte(unsigned char byte, char32_t& character) const;

    // Well-formed UTF-8 to the page; characters the page cannot hold become '?'.
    std::string fromUtf8(std::string_view utf8) const;
    // The page to UTF-8; bytes the page leaves undefined become '?'.
    std::string toUtf8(std::string_view text) const;

private:
    std::string name_;
    unsigned identifier_ = 0;  // Windows code page number
};

}  // namespace kestrel::system
