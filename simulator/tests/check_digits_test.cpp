/*
 * Tests the modulo 10 and modulo 11 check digits, then the payment codes built with them: a bar
 * code of 44 digits and a typeable line of 48. The digit tests compare with fixed numbers. Two of
 * the payment tests call modulo10CheckDigit for their expected digit, so they show where it is
 * placed and what it covers, not that its arithmetic is right.
 */
#include "tables/check_digits.h"

#include <gtest/gtest.h>

#include "tables/payment_codes.h"

namespace gnre_sim {
namespace {

// Worked by hand, rightmost digit first.
TEST(CheckDigits, Modulo10) {
    EXPECT_EQ(modulo10CheckDigit("1234"), 4);  // 4*2 + 3*1 + 2*2 + 1*1 = 16
    EXPECT_EQ(modulo10CheckDigit("5"), 9);     // 5*2 = 10 -> 1 + 0 = 1
    EXPECT_EQ(modulo10CheckDigit("99"), 2);    // 9*2 = 18 -> 9, + 9 = 18
    EXPECT_EQ(modulo10CheckDigit("0"), 0);     // a sum that is already a multiple of ten
    // The general digit (4th) of the bar code in the shared 403 result sample.
    EXPECT_EQ(modulo10CheckDigit("858"
                                 "0000012345609021310120210615120210001000"),
              8);
}

// The weights run from 2 to 9 starting at the right and then begin again at 2. Remainders 0 and 1
// give 0, because 11 minus the remainder would have two digits.
TEST(CheckDigits, Modulo11) {
    EXPECT_EQ(modulo11CheckDigit("1234"), 3);       // 8+9+8+5 = 30, 30 % 11 = 8, 11 - 8
    EXPECT_EQ(modulo11CheckDigit("0"), 0);          // remainder 0
    EXPECT_EQ(modulo11CheckDigit("6"), 0);          // 12 % 11 = 1 -> 0
    EXPECT_EQ(modulo11CheckDigit("5"), 1);          // 10 % 11 = 10 -> 1
    EXPECT_EQ(modulo11CheckDigit("10000000"), 2);   // eighth digit from the right weighs 9
    EXPECT_EQ(modulo11CheckDigit("100000000"), 9);  // ninth weighs 2 again
}

TEST(PaymentCodes, BarCodeCarriesValueCollectorAndFreeFieldBehindItsCheckDigit) {
    const std::string freeField = "2026063024000000010000010";
    const auto codes =
        makePaymentCodes({.amountCents = 15000, .collectorId = "0029", .freeField = freeField});

    const auto& barcode = codes.codigoBarras;
    ASSERT_EQ(barcode.size(), 44u);
    EXPECT_EQ(barcode.substr(0, 3), "856");  // collection, government, effective value (modulo 10)
    EXPECT_EQ(barcode.substr(4, 11), "00000015000");
    EXPECT_EQ(barcode.substr(15, 4), "0029");
    EXPECT_EQ(barcode.substr(19), freeField);
    // The check digit at index 3 covers the other 43 digits, so it is cut out before the sum.
    EXPECT_EQ(barcode[3] - '0', modulo10CheckDigit(barcode.substr(0, 3) + barcode.substr(4)));
}

TEST(PaymentCodes, TypeableLineIsTheBarCodeInFourBlocksEachWithItsCheckDigit) {
    const auto codes =
        makePaymentCodes({.amountCents = 8990, .collectorId = "0033", .freeField = std::string(25, '7')});

    const auto& line = codes.linhaDigitavel;
    ASSERT_EQ(line.size(), 48u);
    // A block takes 11 digits in the bar code and 12 in the line, so block 2 starts at 22 in one
    // and at 24 in the other.
    for (std::size_t block = 0; block < 4; ++block) {
        const auto digits = line.substr(block * 12, 11);
        EXPECT_EQ(digits, codes.codigoBarras.substr(block * 11, 11));
        EXPECT_EQ(line[block * 12 + 11] - '0', modulo10CheckDigit(digits)) << "block " << block;
    }
}

TEST(PaymentCodes, AnAmountBeyondElevenDigitsIsLeftOutUnderTheReferenceIndicator) {
    // This amount has twelve digits. The field is filled with zeros rather than a shortened
    // amount, and the third digit changes from 6 to 7 to say so.
    const auto codes = makePaymentCodes(
        {.amountCents = 100'000'000'000, .collectorId = "0029", .freeField = std::string(25, '1')});

    EXPECT_EQ(codes.codigoBarras.substr(0, 3), "857");
    EXPECT_EQ(codes.codigoBarras.substr(4, 11), std::string(11, '0'));
}

TEST(PaymentCodes, BlockDigitsFollowModulo11WhenTheIndicatorAsksForIt) {
    // The third digit is 8, which selects modulo 11. The first block, 85880000012, sums to 142;
    // 142 % 11 = 10, so its digit is 1, where modulo 10 would give 8.
    const std::string barcode = "85880000012345609021310120210615120210001000";

    EXPECT_EQ(typeableLineOf(barcode),
              "858800000121"
              "345609021310"
              "012021061517"
              "202100010007");
}

}  // namespace
}  // namespace gnre_sim
