/*
 * Turns the --uf argument into an IBGE state code: text that reads as a decimal number is passed
 * on by its value, anything else is looked up as two letters in the gnre_xml table.
 */
#include "uf_code.h"

#include <cctype>
#include <climits>

#include "kestrel/gnre_xml/uf_table.h"
#include "portuguese_cli.h"

namespace kestrel::cli {
namespace {

// One optional sign, then at least one digit: "-5" and "+29" pass, while "", "-" and "2a" do not.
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
    std::string upper;
    for (const char c : letters) {
        // std::toupper is undefined for negative values other than EOF, hence the cast.
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return gnre_xml::ibgeCodeOfUf(upper);
}

std::optional<std::string_view> lettersOfIbgeCode(int code) {
    return gnre_xml::ufOfIbgeCode(code);
}

int parseUf(const std::string& text) {
    if (looksNumeric(text)) {
        return parseInteger("--uf", text, INT_MIN, INT_MAX);
    }
    if (const auto code = ibgeCodeOfLetters(text)) {
        return *code;
    }
    throw UsageError("--uf: '" + text + "' não é uma UF; use a sigla (BA) ou o código IBGE (29)");
}

}  // namespace kestrel::cli
