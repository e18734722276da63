#pragma once

// Text written into XML by hand (the simulator's answers, the batches made from an NF-e): the
// markup characters become entities, so a value can never close an element or start one.

#include <string>
#include <string_view>

namespace kestrel::gnre_xml {

struct XmlEscaping {
    // Also '"' as "&quot;": needed in an attribute value written between double quotes, harmless
    // in element text.
    bool quotes = false;
    // Every character outside ASCII as a hexadecimal character reference ("&#xE1;"), as the
    // portal writes its answers; a byte that starts no valid UTF-8 sequence becomes "&#xFFFD;".
    // Otherwise UTF-8 stays as it is and such a byte becomes U+FFFD, so the result is always
    // UTF-8.
    bool asciiOnly = false;
};

// '&', '<' and '>' as entities, and what `how` asks for besides.
std::string escapeXmlText(std::string_view utf8, XmlEscaping how = {});

}  // namespace kestrel::gnre_xml
