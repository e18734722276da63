// UTF-8 (the library's texts) to the UTF-16 the Windows user interface takes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kestrel::ui {

inline std::wstring wideText(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

}  // namespace kestrel::ui
