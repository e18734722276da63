/*
 * Checks how the octets of a serial number become the text of a list row.
 */
#include "certificate_choice/certificate_list_row.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(SerialNumberTextTest, WritesOctetsInUpperCaseHexSeparatedByBlanks) {
    // A first octet of 0x80 or more gains a leading 00, so 80 becomes "00 80"; an existing 00 is
    // not doubled.
    const struct {
        std::vector<std::uint8_t> octets;
        const char* text;
    } cases[] = {
        {{0x01, 0xA2, 0xFF}, "01 A2 FF"},
        {{0x0A}, "0A"},
        {{}, "00"},
        {{0x80}, "00 80"},
        {{0xFF, 0x01}, "00 FF 01"},
        {{0x00, 0x80}, "00 80"},
        {{0x7F, 0x00}, "7F 00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(serialNumberText(c.octets), c.text);
    }
}

}  // namespace
}  // namespace kestrel
