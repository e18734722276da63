/*
 * Finds an element by its marker and returns it as a view or as a copy that outlives the text.
 */
#include "answer/extraction.h"

namespace kestrel {
namespace {

std::size_t find(std::string_view text, std::string_view needle) {
    return text.find(needle);
}

}  // namespace

std::string_view cutElement(std::string_view text, std::string_view marker) {
    // Positions counted from 1, as the cut is defined; 0 means "not found".
    std::size_t found = find(text, marker);
    if (found == std::string_view::npos || marker.empty()) {
        return {};
    }
    std::size_t endTag = find(text, std::string("/").append(marker));
    std::size_t p = found + 1;
    std::size_t q = endTag == std::string_view::npos ? 0 : endTag + 1;
    std::size_t start = p > 1 ? p - 1 : 1;
    // For "x<ab>1</ab>y" and "ab", p is 3 and q is 8, so start is 2 and end is 11: the cut is
    // "<ab>1</ab>". The minimum keeps end inside a truncated text.
    std::size_t end = std::min(q + marker.size() + 1, text.size());
    if (end < start) {
        return {};
    }
    return text.substr(start - 1, end - start + 1);
}

std::string fncExtraiConteudo(std::string_view text, std::string_view marker) {
    return std::string(cutElement(text, marker));
}

}  // namespace kestrel
