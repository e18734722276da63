// The result text for an answer that carries its payload: the declaration followed by the
// element cut from the decoded answer (the cut as extraction.h defines it).
#pragma once

#include "text/ansi_code_page.h"

#include <string>
#include <string_view>

namespace kestrel {

// The declaration followed by the element cut from the decoded response. A payload sent as
// markup keeps XML's own escapes, so it stays well-formed; an escaped one is fully unescaped.
// On a single-byte page only the element's bytes are decoded, straight into the result; the
// rest of the answer is only checked to be well-formed UTF-8, and the element is decoded in
// place: the answer's buffer becomes the result's.
std::string payloadText(std::string response, std::string_view marker, const AnsiCodePage& codePage);

}  // namespace kestrel
