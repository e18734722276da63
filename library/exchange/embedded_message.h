// The caller's message as it goes into gnreDadosMsg. The envelope has its own declaration
// naming UTF-8, so the message must be UTF-8 and must not bring a document prologue of its own:
//   - a leading byte-order mark and XML declaration (with the blanks around them) are left out:
//     the editors save every file with a declaration, and one in the middle of the envelope makes
//     it a document no conforming parser reads;
//   - a message that is valid UTF-8 goes on byte for byte;
//   - any other message is text of the host's ANSI code page and is converted to UTF-8, so
//     a Windows-1252 "ã" (the single byte E3) reaches the service as C3 A3.
#pragma once

#include "text/ansi_code_page.h"

#include <string>
#include <string_view>

namespace kestrel {

std::string embeddedMessage(std::string_view sMensagem, const AnsiCodePage& codePage);

// The message without its leading byte-order mark and XML declaration.
std::string_view withoutPrologue(std::string_view message);

}  // namespace kestrel
