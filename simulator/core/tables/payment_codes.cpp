/*
 * Assembles a guide's bar code and derives the typeable line from it. The value indicator, third
 * digit of the code, selects the modulus of the general check digit and of the four block digits
 * alike, which is why typeableLineOf reads it back from the finished bar code.
 */
#include "tables/payment_codes.h"

#include <cstdio>

#include "tables/check_digits.h"

namespace gnre_sim {
namespace {

constexpr std::int64_t kLargestValueField = 99'999'999'999;  // 11 digits

// Indicators 6 and 7 use modulo 10, 8 and 9 modulo 11.
int checkDigitFor(char valueIndicator, std::string_view digits) {
    return (valueIndicator == '8' || valueIndicator == '9') ? modulo11CheckDigit(digits)
                                                            : modulo10CheckDigit(digits);
}

std::string elevenDigits(std::int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%011lld", static_cast<long long>(value));
    return buffer;
}

}  // namespace

PaymentCodes makePaymentCodes(const PaymentData& data) {
    const bool fits = data.amountCents >= 0 && data.amountCents <= kLargestValueField;
    const char indicator = fits ? '6' : '7';
    std::string body = std::string("85") + indicator + elevenDigits(fits ? data.amountCents : 0) +
                       data.collectorId + data.freeField;  // 43 digits
    // Computed over the 43 digits without itself, then inserted as the fourth digit, after "85"
    // and the indicator.
    const int general = checkDigitFor(indicator, body);
    std::string barcode = body.substr(0, 3) + static_cast<char>('0' + general) + body.substr(3);
    PaymentCodes codes;
    // Must come before the move below, which gives barcode's contents away.
    codes.linhaDigitavel = typeableLineOf(barcode);
    codes.codigoBarras = std::move(barcode);
    return codes;
}

std::string typeableLineOf(std::string_view barcode) {
    std::string line;
    for (std::size_t block = 0; block < 4; ++block) {
        // Blocks start at 0, 11, 22 and 33, so the general check digit falls inside the first.
        const auto digits = barcode.substr(block * 11, 11);
        line += digits;
        line += static_cast<char>('0' + checkDigitFor(barcode[2], digits));
    }
    return line;
}

}  // namespace gnre_sim
