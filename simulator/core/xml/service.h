// The GNRE web services that gnre-sim stands in for, and the names that tie
// each one to its path, its envelope namespace and its messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kestrel/gnre_xml/gnre_namespace.h"

namespace gnre_sim {

// Namespace of every GNRE message (the payload of requests and answers).
inline constexpr std::string_view kGnreNamespace = kestrel::gnre_xml::kGnreNamespace;
inline constexpr std::string_view kSoap12Namespace = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kSoap11Namespace = "http://schemas.xmlsoap.org/soap/envelope/";
// Operation namespaces of the portal's WSDL, in which some clients send the header.
inline constexpr std::string_view kProcessarWsdlNamespace = "http://www.gnre.pe.gov.br/wsdl/processar";
inline constexpr std::string_view kConsultarWsdlNamespace = "http://www.gnre.pe.gov.br/wsdl/consultar";
inline constexpr std::string_view kServicesPathPrefix = "/gnreWS/services/";

enum class Service {
    LoteRecepcao,
    ResultadoLote,
    ConfigUF,
    LoteRecepcaoConsulta,   // a batch of guide queries (TLote_ConsultaGNRE)
    ResultadoLoteConsulta,  // the guides such a batch found (TConsLote_GNRE with its receipt)
};

struct ServiceTraits {
    Service service;
    std::string_view name;              // "GnreLoteRecepcao"
    std::string_view requestRoot;       // message carried in gnreDadosMsg
    std::string_view answerRoot;        // payload element of the answer
    std::string_view answerWrapper;     // element of the service namespace around the payload
    std::string_view supportedVersion;  // versaoDados of the current layout
    std::string_view otherVersion;      // a second versaoDados the portal also takes, or ""
    std::string_view mainSchema;        // XSD of the request message
};

const ServiceTraits& traitsOf(Service service);

// True when gnreCabecMsg/versaoDados names a layout the service answers.
bool acceptsVersion(Service service, std::string_view versaoDados);

// The namespaces in which the portal finds gnreCabecMsg and gnreDadosMsg: the
// service's own and the WSDL operation namespaces that clients in use send.
bool isEnvelopeNamespaceOf(Service service, std::string_view namespaceUri);

// Where the portal finds gnreCabecMsg: the envelope namespaces and the one the integration
// manual's own example (section 3.4.1) uses, "http://www.gnre.pe.gov.br/wsdl/GnreLoteRecepcao".
bool isHeaderNamespaceOf(Service service, std::string_view namespaceUri);

// "/gnreWS/services/GnreLoteRecepcao" -> LoteRecepcao; anything else -> nothing.
std::optional<Service> serviceForPath(std::string_view path);

// Accepts a service name ("GnreConfigUF") or its full path.
std::optional<Service> serviceForName(std::string_view nameOrPath);

// "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao"
std::string serviceNamespace(Service service);
std::string servicePath(Service service);

}  // namespace gnre_sim
