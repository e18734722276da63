// The library's line form: every CR LF pair, lone CR or lone LF ends a line, and every line,
// the last included, is written back followed by CR LF. An empty text has no line and stays empty.
// Used for the posted envelope, the messages read from files and the texts written to files.
#pragma once

#include <string>
#include <string_view>

namespace kestrel {

std::string toCrLfLines(std::string_view text);

// The bytes before the first NUL (what a C string of them holds).
std::string_view untilFirstNul(std::string_view bytes);

}  // namespace kestrel
