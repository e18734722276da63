#include "extraction.h"

namespace kestrel {

std::string fncExtraiConteudo(std::string_view text, std::string_view marker) {
    // Positions counted from 1, as the cut is defined; 0 means "not found".
    std::size_t found = text.find(marker);
    if (found == std::string_view::npos || marker.empty()) {
        return {};
    }
    std::size_t endTag = text.find(std::string("/").append(marker));
    std::size_t p = found + 1;
    std::size_t q = endTag == std::string_view::npos ? 0 : endTag + 1;
    std::size_t start = p > 1 ? p - 1 : 1;
    std::size_t end = std::min(q + marker.size() + 1, text.size());
    if (end < start) {
        return {};
    }
    return std::string(text.substr(start - 1, end - start + 1));
}

}  // namespace kestrel
