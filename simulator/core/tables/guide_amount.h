// The amount to pay on a guide of a batch, in cents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xml/xml_element.h"

namespace gnre_sim {

// "1234.56" -> 123456, "0" -> 0, "12.5" -> 1250; anything else -> 0.
std::int64_t parseAmountCents(std::string_view text);
// 123456 -> "1234.56"; 0 -> "0.00".
std::string formatAmount(std::int64_t cents);

// Layout 2.00 guide: valorGNRE when given; otherwise, per item, its total amounts
// (valor tipo 21 and 22) when it has any, else the sum of all its amounts.
// Layout 1.00 guide: c10_valorTotal, else c06_valorPrincipal.
std::int64_t guideAmountCents(const XmlElement& guide);

}  // namespace gnre_sim
