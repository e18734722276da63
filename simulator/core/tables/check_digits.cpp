/*
 * Both check digits come from one walk over the digits from the right with a cycling weight.
 * Neither function checks its input, so a character that is not a digit distorts the sum.
 */
#include "tables/check_digits.h"

namespace gnre_sim {

int modulo10CheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 2;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int product = (*it - '0') * weight;
        sum += product / 10 + product % 10;
        weight = weight == 2 ? 1 : 2;
    }
    // The outer % 10 turns the 10 of an exact multiple into 0.
    return (10 - sum % 10) % 10;
}

int modulo11CheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 2;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;  // remainder 10 gives 1
}

}  // namespace gnre_sim
