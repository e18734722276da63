// The entity table applied literally: row after row, each row one replace-all pass over the
// whole text (replaced text is not looked at again by the same row). The tests check the
// one-pass decoding against it, and the benchmark measures against it.
#pragma once

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace kestrel::reference {

// With accentsOnly, only the rows after XML's own escapes (a payload that arrives as markup).
inline std::string replaceRowByRow(std::string text, bool accentsOnly = false) {
    static const std::pair<std::string_view, std::string_view> rows[] = {
        {"&amp;", "&"},         {"&lt;", "<"},          {"&gt;", ">"},          {"&quot;", "\""},
        {"&#39;", "'"},         {"&aacute;", "\u00E1"}, {"&Aacute;", "\u00C1"}, {"&acirc;", "\u00E2"},
        {"&Acirc;", "\u00C2"},  {"&atilde;", "\u00E3"}, {"&Atilde;", "\u00C3"}, {"&agrave;", "\u00E0"},
        {"&Agrave;", "\u00C0"}, {"&eacute;", "\u00E9"}, {"&Eacute;", "\u00C9"}, {"&ecirc;", "\u00EA"},
        {"&Ecirc;", "\u00CA"},  {"&iacute;", "\u00ED"}, {"&Iacute;", "\u00CD"}, {"&oacute;", "\u00F3"},
        {"&Oacute;", "\u00D3"}, {"&otilde;", "\u00F5"}, {"&Otilde;", "\u00D5"}, {"&ocirc;", "\u00F4"},
        {"&Ocirc;", "\u00D4"},  {"&uacute;", "\u00FA"}, {"&Uacute;", "\u00DA"}, {"&uuml;", "\u00FC"},
        {"&Uuml;", "\u00DC"},   {"&ccedil;", "\u00E7"}, {"&Ccedil;", "\u00C7"},
    };
    constexpr std::size_t kXmlEscapeRows = 5;
    for (std::size_t row = accentsOnly ? kXmlEscapeRows : 0; row < std::size(rows); ++row) {
        const auto& [entity, character] = rows[row];
        std::string out;
        out.reserve(text.size());
        std::size_t from = 0;
        for (std::size_t at; (at = text.find(entity, from)) != std::string::npos; from = at + entity.size()) {
            out.append(text, from, at - from).append(character);
        }
        text = out.append(text, from);
    }
    return text;
}

}  // namespace kestrel::reference
