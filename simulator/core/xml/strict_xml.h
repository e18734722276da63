// The byte-level rules a conforming XML parser applies to a whole request before
// anything else, told in the words of the portal's Java parser: the text is UTF-8,
// and a byte-order mark or an XML declaration may only stand at its very start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gnre_sim {

// Nothing when the bytes pass; otherwise the parser's reason, e.g.
// "org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: 9; Invalid byte 2 of 3-byte UTF-8 sequence."
std::optional<std::string> strictXmlProblem(std::string_view bytes);

// A parse error in the form the Java parser reports it.
std::string saxParseReason(int line, int column, std::string_view message);

}  // namespace gnre_sim
