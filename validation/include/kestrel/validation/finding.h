// One problem found in a message, as the user reads it: where (line, element) and what,
// in Portuguese.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::validation {

struct Finding {
    int line = 0;         // 1-based; 0 when unknown
    std::string element;  // local name of the element concerned; empty when none
    std::string path;     // where it lies below the root, e.g. "guias/TDadosGNRE[2]/itensGNRE/item"
    std::string message;  // Portuguese
};

// "linha 12, elemento receita (guias/TDadosGNRE[2]/itensGNRE/item/receita): ..."
std::string describeFinding(const Finding& finding);

// libxml2 reports schema and parse problems in English. These turn its message
// texts into Portuguese ones; a text they do not know keeps libxml2's words after
// a Portuguese lead-in, so nothing is lost.
std::string portugueseSchemaMessage(std::string_view libxml2Message);
std::string portugueseParseMessage(std::string_view libxml2Message);

}  // namespace kestrel::validation
