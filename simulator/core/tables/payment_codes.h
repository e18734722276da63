// The 44-digit bar code and the 48-digit typeable line of a guide, in the FEBRABAN
// collection layout: product 8, segment 5 (government bodies), a value indicator,
// the general check digit, 11 digits of value in cents, 4 digits naming the
// collecting body and a 25-digit free field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gnre_sim {

struct PaymentCodes {
    std::string codigoBarras;    // 44 digits
    std::string linhaDigitavel;  // 48 digits: four blocks of 11 digits, each followed by its check digit
};

struct PaymentData {
    std::int64_t amountCents = 0;
    std::string collectorId;  // 4 digits
    std::string freeField;    // 25 digits
};

// Indicator 6 (effective value, modulo 10). An amount that does not fit in 11 digits
// is left out (zeros) under indicator 7, the reference-value form.
PaymentCodes makePaymentCodes(const PaymentData& data);

// The typeable line of a 44-digit bar code; check digits by the bar code's own modulus.
std::string typeableLineOf(std::string_view barcode);

}  // namespace gnre_sim
