// Where and how each service is reached: endpoint URL per environment, SOAP action and
// the namespace of the envelope's GNRE elements.
#pragma once

#include "exchange/service.h"

#include <array>
#include <string>

namespace kestrel {

// Host names, each optionally with ":port". The portal host names the namespace and
// action URIs (the services match the envelope's elements by them); the other two serve
// the endpoints of production (iTipo 1) and homologation (iTipo 2).
struct GnreHosts {
    std::string portal = "www.gnre.pe.gov.br";
    std::string producao = "www.gnre.pe.gov.br";
    std::string homologacao = "www.testegnre.pe.gov.br";
};

struct ServiceEndpoint {
    std::string url;           // https://<environment host>/gnreWS/services/<Service>
    std::string soapAction;    // namespace URI + "/processar" or "/consultar"
    std::string namespaceUri;  // http://<portal host>/webservice/<Service>
};

struct ServiceEndpoints {
    std::array<ServiceEndpoint, kServiceCount> services;  // indexed by Service
    const ServiceEndpoint& operator[](Service service) const { return services[static_cast<int>(service)]; }
};

inline constexpr int kEnderecosOk = 0;
inline constexpr int kTipoDesconhecido = -3;  // iTipo neither 1 nor 2
inline constexpr int kUfDesconhecida = -4;    // iTipo valid, iUF not one of the 27 IBGE codes

// Checks iTipo first, then iUF; on kEnderecosOk fills endpoints for that environment.
int fncDefineEnderecos(int iUF, int iTipo, const GnreHosts& hosts, ServiceEndpoints& endpoints);

bool isKnownUf(int iUF);

}  // namespace kestrel
