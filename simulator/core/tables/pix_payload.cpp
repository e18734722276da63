/*
 * Builds the payload by appending ID, length and value fields in order, then closes it with a
 * checksum over all that precedes. Fields 26 and 62 hold fields themselves, so field() is nested
 * there and its limit applies to the combined length too.
 */
#include "tables/pix_payload.h"

#include <cstdio>
#include <stdexcept>

namespace gnre_sim {
namespace {

std::string field(std::string_view id, std::string_view value) {
    if (value.size() > 99) {
        throw std::invalid_argument("BR Code field " + std::string(id) + " longer than 99 characters");
    }
    char length[3];
    std::snprintf(length, sizeof length, "%02zu", value.size());
    return std::string(id) + length + std::string(value);
}

}  // namespace

std::uint16_t crc16CcittFalse(std::string_view bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) != 0 ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                      : static_cast<std::uint16_t>(crc << 1);
        }
    }
    return crc;
}

std::string pixPayloadOf(const PixCharge& charge) {
    std::string payload = field("00", "01");  // payload format
    payload += field("01", "12");             // dynamic code, for one payment
    // Field 00 takes 18 characters, the inner ID and length 4 and the fixed part of the URL 26,
    // which leaves 51 of the 99 for txid.
    payload +=
        field("26", field("00", "br.gov.bcb.pix") + field("25", "pix.gnre-sim.invalid/cobv/" + charge.txid));
    payload += field("52", "0000");  // merchant category: none
    payload += field("53", "986");   // real
    if (!charge.amount.empty()) {
        payload += field("54", charge.amount);
    }
    payload += field("58", "BR");
    payload += field("59", "GNRE SIMULADA " + charge.uf);
    payload += field("60", "GNRE-SIM");
    payload += field("62", field("05", "***"));  // the location URL names the charge
    // The checksum also covers its own ID and length, so these are appended before it is computed.
    payload += "6304";
    char crc[5];
    // Zero padding keeps the value at the four characters just declared.
    std::snprintf(crc, sizeof crc, "%04X", crc16CcittFalse(payload));
    return payload + crc;
}

}  // namespace gnre_sim
