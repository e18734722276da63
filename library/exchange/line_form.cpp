#include "exchange/line_form.h"

#include <cstring>

namespace kestrel {

std::string toCrLfLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 32 + 2);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) {
            lines.append(text.substr(i)).append("\r\n");
            break;
        }
        lines.append(text.substr(i, end - i)).append("\r\n");
        bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        i = end + (crLf ? 2 : 1);
    }
    return lines;
}

std::string_view untilFirstNul(std::string_view bytes) {
    const void* nul = std::memchr(bytes.data(), '\0', bytes.size());
    return nul ? bytes.substr(0, static_cast<const char*>(nul) - bytes.data()) : bytes;
}

}  // namespace kestrel
