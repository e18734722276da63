// Cuts the payload element out of a decoded answer by plain text search.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// What a payload result starts with, directly followed by the cut element.
inline constexpr std::string_view kPayloadDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// From the character before the first marker (the '<' of its start tag) to the character
// after the first "/" + marker (the '>' of "</" marker ">"), both included; searches are
// case-sensitive. Empty when the end lies before the start. When "/" + marker is absent the end
// is counted from the start of the text (length of the marker + 1), so the cut is then empty
// unless the marker starts within the first (marker length + 2) characters. Empty when the
// marker does not occur.
std::string fncExtraiConteudo(std::string_view text, std::string_view marker);

// The same cut as a view into text.
std::string_view cutElement(std::string_view text, std::string_view marker);

}  // namespace kestrel
