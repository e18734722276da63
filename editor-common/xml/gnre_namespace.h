#pragma once

namespace kestrel::xml {

// The one namespace of every GNRE message element. Messages declare it as the
// default namespace on their root; elements below the root are unprefixed.
inline constexpr char kGnreNamespace[] = "http://www.gnre.pe.gov.br";

}  // namespace kestrel::xml
