// A fictitious PIX "copia e cola" text for a simulated guide, in the BR Code layout the
// Banco Central publishes (EMV QR Code for merchant-presented payments): a list of
// fields, each an ID of two digits, a length of two digits and the value, ending with
// field 63, the CRC16 of everything before its value.
//
// FICTITIOUS: the location URL points at a reserved ".invalid" host and the receiver is
// the simulator; no bank knows this charge. It only lets hosts and printers meet a
// payload of the real shape, with a checksum a reader verifies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gnre_sim {

struct PixCharge {
    std::string txid;    // identifies the charge in its location URL; letters and digits
    std::string amount;  // "45.90"; empty leaves the amount out
    std::string uf;      // state of the receiving treasury, e.g. "BA"
};

// The whole payload, CRC included. Throws std::invalid_argument when a field would
// exceed the 99 characters its two-digit length allows.
std::string pixPayloadOf(const PixCharge& charge);

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial value 0xFFFF, no reflection, no final
// XOR), the checksum of field 63.
std::uint16_t crc16CcittFalse(std::string_view bytes);

}  // namespace gnre_sim
