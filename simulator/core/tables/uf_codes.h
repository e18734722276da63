// The 27 Brazilian states (UF): two-letter code and IBGE number.
#pragma once

#include <optional>
#include <string_view>

namespace gnre_sim {

// "BA" -> 29; nothing for a code that names no state (letter case matters).
std::optional<int> ibgeCodeOf(std::string_view uf);

}  // namespace gnre_sim
