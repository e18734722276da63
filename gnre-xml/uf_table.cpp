/*
 * Holds the fixed list of states and searches it from letters to code or back.
 */
#include "kestrel/gnre_xml/uf_table.h"

#include <array>

namespace kestrel::gnre_xml {
namespace {

// Keep the size in step with the list: with fewer entries the array would be filled up with
// default ones that the lookups also see.
constexpr std::array<UfEntry, 27> kStates{{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

}  // namespace

std::span<const UfEntry> ufTable() {
    return kStates;
}

// The comparison is exact, so "ba" and " BA" find nothing.
std::optional<int> ibgeCodeOfUf(std::string_view letters) {
    for (const UfEntry& state : kStates) {
        if (state.letters == letters) {
            return state.ibgeCode;
        }
    }
    return std::nullopt;
}

// The view refers to static data and outlives the call.
std::optional<std::string_view> ufOfIbgeCode(int code) {
    for (const UfEntry& state : kStates) {
        if (state.ibgeCode == code) {
            return state.letters;
        }
    }
    return std::nullopt;
}

}  // namespace kestrel::gnre_xml
