#include "exchange/service.h"

namespace kestrel {

std::string_view responseMarker(Service service) {
    switch (service) {
        case Service::GnreLoteRecepcao:
            return "ns1:TRetLote_GNRE";
        case Service::GnreResultadoLote:
            return "ns1:TResultLote_GNRE";
        case Service::GnreConfigUF:
            return "ns1:TConfigUf";
        case Service::GnreLoteRecepcaoConsulta:
            return "ns1:TRetLote_GNRE";
        case Service::GnreResultadoLoteConsulta:
            return "ns1:TResultLote_GNRE";
    }
    return {};
}

}  // namespace kestrel
