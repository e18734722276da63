// Turns a GNRE answer (UTF-8, its payload often escaped as character data) into text of the
// ANSI code page with the escapes of the entity table undone.
#pragma once

#include "ansi_code_page.h"

#include <string>
#include <string_view>

namespace kestrel {

// Decodes the UTF-8 answer, replaces the entities of the table (&amp; first, so "&amp;lt;"
// ends as "<"; only the table's entities, case-sensitive: "&#227;", "&apos;" and "&AACUTE;"
// stay) and converts to the code page ('?' for what it cannot hold). A text that is not
// well-formed UTF-8 decodes to an empty text.
std::string fncDecodificaResposta(std::string_view response, const AnsiCodePage& codePage);

// The entity step alone, on UTF-8 text (replacement characters written as UTF-8). Gives the
// same text as replacing the table's rows one after the other over the whole text, in one pass.
std::string replaceEntities(std::string_view utf8);

}  // namespace kestrel
