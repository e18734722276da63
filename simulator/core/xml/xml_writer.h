// Serialises an XmlElement tree as a GNRE message element.
#pragma once

#include <string>
#include <string_view>

#include "xml/xml_element.h"

namespace gnre_sim {

struct XmlWriteStyle {
    // Prefix of every element; the root then declares the GNRE namespace both under this
    // prefix and as the default namespace, as the real services write their payloads.
    std::string_view prefix;
    // Writes every character outside ASCII as a hexadecimal character reference ("&#xE1;").
    bool asciiOnly = false;
    // When set, each child element goes on a line of its own, indented by this once per
    // level below `depth`, the level of the element written.
    std::string_view indent;
    int depth = 0;
};

// The answer payload form: <ns1:Root xmlns="..." xmlns:ns1="...">, ASCII only.
inline constexpr XmlWriteStyle kPayloadStyle{"ns1", true, "", 0};
// The same laid out as the real answers are, a line per element indented by tabs, for a
// payload three levels deep (Envelope, Body, wrapper).
inline constexpr XmlWriteStyle kAnswerPayloadStyle{"ns1", true, "\t", 3};
// A plain UTF-8 document element with the GNRE namespace as default namespace.
inline constexpr XmlWriteStyle kPlainStyle{"", false, "", 0};

// The element alone, without an XML declaration.
std::string writeGnreElement(const XmlElement& root, const XmlWriteStyle& style);

}  // namespace gnre_sim
