/*
 * Finds a state's IBGE number by scanning a fixed table for an exact match.
 */
#include "tables/uf_codes.h"

#include <array>
#include <utility>

namespace gnre_sim {
namespace {

// Keep the size equal to the number of rows: a missing row would leave an empty sigla with code 0,
// which an empty uf would match.
constexpr std::array<std::pair<std::string_view, int>, 27> kStates{{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

}  // namespace

std::optional<int> ibgeCodeOf(std::string_view uf) {
    for (const auto& [sigla, code] : kStates) {
        if (sigla == uf) {
            return code;
        }
    }
    return std::nullopt;
}

}  // namespace gnre_sim
