#pragma once

// The namespace of every GNRE message element (requests, answers, stored batches).

namespace kestrel::gnre_xml {

inline constexpr char kGnreNamespace[] = "http://www.gnre.pe.gov.br";

}  // namespace kestrel::gnre_xml
