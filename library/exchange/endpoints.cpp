#include "exchange/endpoints.h"

#include <string_view>

namespace kestrel {
namespace {

struct ServicePaths {
    std::string_view name;
    std::string_view action;
};

constexpr std::array<ServicePaths, kServiceCount> kPaths = {{
    {"GnreLoteRecepcao", "/processar"},
    {"GnreResultadoLote", "/consultar"},
    {"GnreConfigUF", "/consultar"},
    {"GnreLoteRecepcaoConsulta", "/processar"},
    {"GnreResultadoLoteConsulta", "/consultar"},
}};

}  // namespace

bool isKnownUf(int iUF) {
    return (iUF >= 11 && iUF <= 17) || (iUF >= 21 && iUF <= 29) || (iUF >= 31 && iUF <= 33) || iUF == 35 ||
           (iUF >= 41 && iUF <= 43) || (iUF >= 50 && iUF <= 53);
}

int fncDefineEnderecos(int iUF, int iTipo, const GnreHosts& hosts, ServiceEndpoints& endpoints) {
    if (iTipo != 1 && iTipo != 2) {
        return kTipoDesconhecido;
    }
    if (!isKnownUf(iUF)) {
        return kUfDesconhecida;
    }
    const std::string& endpointHost = iTipo == 1 ? hosts.producao : hosts.homologacao;
    for (std::size_t i = 0; i < kPaths.size(); ++i) {
        std::string name(kPaths[i].name);
        ServiceEndpoint& endpoint = endpoints.services[i];
        endpoint.namespaceUri = "http://" + hosts.portal + "/webservice/" + name;
        endpoint.soapAction = endpoint.namespaceUri + std::string(kPaths[i].action);
        endpoint.url = "https://" + endpointHost + "/gnreWS/services/" + name;
    }
    return kEnderecosOk;
}

}  // namespace kestrel
