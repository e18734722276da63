#pragma once

// The 27 Brazilian states (UF): the two letters and the IBGE code that travels in cUF.

#include <optional>
#include <span>
#include <string_view>

namespace kestrel::gnre_xml {

struct UfEntry {
    std::string_view letters;  // upper case, "BA"
    int ibgeCode;              // 29
};

// In IBGE code order.
std::span<const UfEntry> ufTable();

// "BA" -> 29; nothing for letters that name no state (letter case matters: "ba" names none).
std::optional<int> ibgeCodeOfUf(std::string_view letters);

// 29 -> "BA"; nothing for a number that is no state's code.
std::optional<std::string_view> ufOfIbgeCode(int code);

}  // namespace kestrel::gnre_xml
