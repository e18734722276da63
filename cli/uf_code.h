// The 27 Brazilian states (UF): the two letters and the IBGE code that travels in cUF.
// Pure logic, no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::cli {

// "BA" or "ba" -> 29; nothing for letters that name no state.
std::optional<int> ibgeCodeOfLetters(std::string_view letters);

// 29 -> "BA"; nothing for a number that is no state's code.
std::optional<std::string_view> lettersOfIbgeCode(int code);

// What --uf takes: the state's letters ("BA", any case) or a decimal number, given as it is to
// the library (which refuses an unknown number with its -4 text). Throws UsageError (one
// Portuguese line) for anything else.
int parseUf(const std::string& text);

}  // namespace kestrel::cli
