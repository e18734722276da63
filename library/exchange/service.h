// The GNRE services and what tells their answers apart: the three of the original layout and
// the two guide-query services added by manual 2.07.
#pragma once

#include <string_view>

namespace kestrel {

enum class Service {
    GnreLoteRecepcao,
    GnreResultadoLote,
    GnreConfigUF,
    GnreLoteRecepcaoConsulta,   // a batch of guide queries (TLote_ConsultaGNRE); answers TRetLote_GNRE
    GnreResultadoLoteConsulta,  // the result of such a batch (TConsLote_GNRE); answers TResultLote_GNRE
};

inline constexpr int kServiceCount = 5;

// Qualified name of the payload element that the service's answer carries, e.g. "ns1:TConfigUf".
std::string_view responseMarker(Service service);

}  // namespace kestrel
