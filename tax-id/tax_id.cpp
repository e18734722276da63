/*
 * Reduces typed CNPJ and CPF numbers to bare characters, classifies them by length and character
 * set, and computes their check digits. normalize has to come first, since kindOf and the
 * validators strip nothing: a number still carrying its mask is Unknown and therefore invalid.
 * Each validator lets kindOf accept the form, then recomputes the last two digits from the body
 * and compares. No state is kept between calls.
 */
#include "kestrel/tax_id.h"

#include <algorithm>
#include <array>
#include <span>

namespace kestrel::tax_id {
namespace {

constexpr std::size_t kCnpjLength = 14;
constexpr std::size_t kCpfLength = 11;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isCnpjBodyCharacter(char c) {
    return isDigit(c) || isUpperLetter(c);
}

bool isMaskOrBlank(char c) {
    return c == '.' || c == '/' || c == '-' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Receita Federal's modulo 11: 11 - (sum mod 11), and 0 where that would be 10 or 11.
char modulo11Digit(std::string_view characters, std::span<const int> weights) {
    // Reads one character per weight, so characters must be at least as long as weights. For the
    // body 12ABC34501DE the first weights give 459, which leaves 8 and so digit 3; with that 3
    // appended the second weights give 424, which leaves 6 and so digit 5.
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        sum += (characters[i] - '0') * weights[i];
    }
    const int remainder = sum % 11;
    return static_cast<char>('0' + (remainder < 2 ? 0 : 11 - remainder));
}

}  // namespace

std::string normalize(std::string_view typed) {
    std::string normalized;
    normalized.reserve(typed.size());
    for (const char c : typed) {
        if (isMaskOrBlank(c)) {
            continue;
        }
        normalized += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return normalized;
}

Kind kindOf(std::string_view normalized) {
    if (normalized.size() == kCnpjLength &&
        std::all_of(normalized.begin(), normalized.begin() + 12, isCnpjBodyCharacter) &&
        std::all_of(normalized.begin() + 12, normalized.end(), isDigit)) {
        return Kind::Cnpj;
    }
    if (normalized.size() == kCpfLength && std::all_of(normalized.begin(), normalized.end(), isDigit)) {
        return Kind::Cpf;
    }
    return Kind::Unknown;
}

std::optional<std::string> cnpjCheckDigits(std::string_view body) {
    static constexpr std::array kFirstWeights{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array kSecondWeights{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    if (body.size() < 12 || !std::all_of(body.begin(), body.begin() + 12, isCnpjBodyCharacter)) {
        return std::nullopt;
    }
    std::string withFirst(body.substr(0, 12));
    withFirst += modulo11Digit(withFirst, kFirstWeights);
    // Braces build a string of these two characters; parentheses would take the first one as a
    // repeat count.
    return std::string{withFirst.back(), modulo11Digit(withFirst, kSecondWeights)};
}

std::optional<std::string> cpfCheckDigits(std::string_view body) {
    static constexpr std::array kFirstWeights{10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array kSecondWeights{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    if (body.size() < 9 || !std::all_of(body.begin(), body.begin() + 9, isDigit)) {
        return std::nullopt;
    }
    std::string withFirst(body.substr(0, 9));
    withFirst += modulo11Digit(withFirst, kFirstWeights);
    return std::string{withFirst.back(), modulo11Digit(withFirst, kSecondWeights)};
}

bool isValidCnpj(std::string_view normalized) {
    // kindOf must come first: substr throws when its start lies past the end, and && skips it for
    // shorter input.
    return kindOf(normalized) == Kind::Cnpj && cnpjCheckDigits(normalized) == normalized.substr(12);
}

bool isValidCpf(std::string_view normalized) {
    return kindOf(normalized) == Kind::Cpf && cpfCheckDigits(normalized) == normalized.substr(9);
}

}  // namespace kestrel::tax_id
