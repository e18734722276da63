/*
 * Turns names from the host and the environment into wide paths, and paths back into UTF-8 for
 * display. Host bytes are decoded from the ANSI code page, while settings come from the wide
 * environment and need no decoding.
 */
#include "system/host_path.h"

#include <windows.h>

#include <cwchar>
#include <string_view>

namespace kestrel::system {

namespace {

std::wstring wideFromAnsi(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The first call returns the needed length, the second fills the buffer; the explicit size
    // keeps a terminating null out of the string.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

}  // namespace

std::filesystem::path pathFromHost(const char* name) {
    // The name converts to a string_view by searching for its end, so it must be non-null and
    // null-terminated.
    return std::filesystem::path(wideFromAnsi(name));
}

// The variable's name is widened one char at a time, which is right for ASCII names only.
std::filesystem::path pathSetting(const char* variable) {
    // The wide environment: a folder name outside the ANSI code page still arrives whole.
    std::wstring name(variable, variable + std::char_traits<char>::length(variable));
    const wchar_t* value = _wgetenv(name.c_str());
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::string displayPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) {
        return {};
    }
    // With CP_UTF8 the last two arguments must be null, or the call fails.
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

}  // namespace kestrel::system
