// Check digits of the FEBRABAN collection ("arrecadação") bar code, the kind a
// GNRE guide carries. Inputs are strings of decimal digits.
#pragma once

#include <string_view>

namespace gnre_sim {

// Modulo 10: weights 2,1,2,1... from the rightmost digit; a product of two digits
// adds its digits; the check digit is what brings the sum to a multiple of ten.
int modulo10CheckDigit(std::string_view digits);

// Modulo 11: weights 2 to 9 repeating from the rightmost digit; remainder 0 or 1
// gives 0, remainder 10 gives 1, any other remainder r gives 11 - r.
int modulo11CheckDigit(std::string_view digits);

}  // namespace gnre_sim
