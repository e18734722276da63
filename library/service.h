// The three GNRE services and what tells their answers apart.
#pragma once

#include <string_view>

namespace kestrel {

enum class Service { GnreLoteRecepcao, GnreResultadoLote, GnreConfigUF };

// Qualified name of the payload element that the service's answer carries, e.g. "ns1:TConfigUf".
std::string_view responseMarker(Service service);

}  // namespace kestrel
