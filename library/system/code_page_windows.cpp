/*
 * Implements the converter with the Win32 conversions, using a code page number that the
 * constructor derives from the name. Text passes through UTF-16 in both directions: wideFrom
 * decodes it, then narrowTo encodes it. An unknown name throws in the constructor, so the methods
 * work with either CP_UTF8 or a number that IsValidCodePage accepted.
 */
#include "system/code_page_converter.h"

#include <windows.h>

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace kestrel::system {

namespace {

// "CP1252", "WINDOWS-1252", "1252", "ISO-8859-15" and "UTF-8" name Windows code pages; any other
// name does not.
unsigned codePageNumber(const std::string& name) {
    // Upper case lets "cp1252" match as well; the cast to unsigned char is needed because toupper
    // is undefined for negative values.
    std::string upper;
    for (char c : name) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (upper == "UTF-8" || upper == "UTF8") {
        return CP_UTF8;
    }
    constexpr std::string_view kIso8859 = "ISO-8859-";
    constexpr unsigned kIso8859Base = 28590;  // Windows numbers ISO-8859-n as 28590 + n
    if (upper.rfind(kIso8859, 0) == 0) {
        // "ISO-8859-15" becomes 28590 + 15 = 28605 and goes round again as "CP28605", so it meets
        // the same validity check as other numbers. The leading "0" keeps stoul from throwing when
        // no digits follow the prefix.
        return codePageNumber("CP" +
                              std::to_string(kIso8859Base + std::stoul("0" + upper.substr(kIso8859.size()))));
    }
    std::string_view digits = upper;
    for (std::string_view prefix : {"WINDOWS-", "CP"}) {
        if (digits.substr(0, prefix.size()) == prefix) {
            digits.remove_prefix(prefix.size());
            break;
        }
    }
    unsigned number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The parse must consume the whole rest of the name, so "1252X" is refused although it starts
    // with a valid number.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        !IsValidCodePage(number)) {
        throw std::runtime_error("código de página desconhecido: " + name);
    }
    return number;
}

std::wstring wideFrom(unsigned codePage, std::string_view text, DWORD flags = 0) {
    // The API reports a length of zero as an error, so empty text never reaches it.
    if (text.empty()) {
        return {};
    }
    // The first call only measures. As the size is passed explicitly, no terminating null is
    // counted or written.
    int length = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// What the system's conversion makes of characters the page cannot hold: '?' for most (a
// best-fit character where Windows has one, as every ANSI program of the system gets).
std::string narrowTo(unsigned codePage, const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    // For CP_UTF8 the API demands a null replacement and fails otherwise.
    const char* replacement = codePage == CP_UTF8 ? nullptr : "?";
    int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     replacement, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length,
                        replacement, nullptr);
    return text;
}

}  // namespace

std::string ansiCodePageName() {
    return "CP" + std::to_string(GetACP());
}

// identifier_ is computed from name_, which relies on name_ being declared first in the class.
CodePageConverter::CodePageConverter(std::string name)
    : name_(std::move(name)), identifier_(codePageNumber(name_)) {}

CodePageConverter::ByteKind CodePageConverter::decodeByte(unsigned char byte, char32_t& character) const {
    // Tested first, because a lead byte alone would fail the strict conversion below and be taken
    // for an undefined byte.
    if (IsDBCSLeadByteEx(identifier_, byte)) {
        return ByteKind::LeadByte;
    }
    const char in = static_cast<char>(byte);
    wchar_t out[2] = {};
    // The flag makes an invalid byte fail instead of turning into a substitute. Exactly one UTF-16
    // unit is required, since only out[0] is handed back.
    if (MultiByteToWideChar(identifier_, MB_ERR_INVALID_CHARS, &in, 1, out, 2) != 1) {
        return ByteKind::Undefined;
    }
    character = out[0];
    return ByteKind::Character;
}

std::string CodePageConverter::fromUtf8(std::string_view utf8) const {
    return narrowTo(identifier_, wideFrom(CP_UTF8, utf8));
}

std::string CodePageConverter::toUtf8(std::string_view text) const {
    return narrowTo(CP_UTF8, wideFrom(identifier_, text));
}

}  // namespace kestrel::system
