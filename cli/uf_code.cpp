/*
 * Converts between two-letter state abbreviations and their IBGE codes, and reads the --uf option
 * in either form. Both lookups scan the same table and return nullopt when nothing matches.
 * parseUf tries the text as a number first and turns a failed letter lookup into a UsageError.
 */
#include "uf_code.h"

#include <array>
#include <cctype>
#include <climits>
#include <utility>

#include "portuguese_cli.h"

namespace kestrel::cli {
namespace {

constexpr std::array<std::pair<std::string_view, int>, 27> kStates{{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

// Accepts one leading sign, but a sign alone or empty text is not a number.
bool looksNumeric(std::string_view text) {
    const auto digits = text.starts_with('-') || text.starts_with('+') ? text.substr(1) : text;
    if (digits.empty()) {
        return false;
    }
    for (const char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<int> ibgeCodeOfLetters(std::string_view letters) {
    if (letters.size() != 2) {
        return std::nullopt;
    }
    // Upper-cased to match the table, so "ba" finds BA and gives 29.
    std::string upper;
    for (const char c : letters) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    for (const auto& [state, code] : kStates) {
        if (state == upper) {
            return code;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> lettersOfIbgeCode(int code) {
    for (const auto& [state, number] : kStates) {
        if (number == code) {
            return state;
        }
    }
    return std::nullopt;
}

int parseUf(const std::string& text) {
    if (looksNumeric(text)) {
        // Numbers are not looked up in kStates, so 99 is not refused for being absent from the
        // table.
        return parseInteger("--uf", text, INT_MIN, INT_MAX);
    }
    if (const auto code = ibgeCodeOfLetters(text)) {
        return *code;
    }
    throw UsageError("--uf: '" + text + "' não é uma UF; use a sigla (BA) ou o código IBGE (29)");
}

}  // namespace kestrel::cli
