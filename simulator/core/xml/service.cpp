/*
 * Translates between services and their names, paths, versions and XML namespaces, with kServices
 * as the one table behind them all. traitsOf goes from the enum to a row, while serviceForPath and
 * serviceForName go from text back to the enum. Paths and namespaces are not stored but built from
 * a fixed prefix and the row's name, so renaming a service changes them together.
 */
#include "xml/service.h"

#include <array>

namespace gnre_sim {
namespace {

// The answers of the "consultar" operations (results, configuration) share the wrapper
// name: the real result service wraps its payload in gnreRespostaMsg.
constexpr std::array<ServiceTraits, 5> kServices{{
    {Service::LoteRecepcao, "GnreLoteRecepcao", "TLote_GNRE", "TRetLote_GNRE", "processarResponse", "2.00",
     "", "lote_gnre_v2.00.xsd"},
    {Service::ResultadoLote, "GnreResultadoLote", "TConsLote_GNRE", "TResultLote_GNRE", "gnreRespostaMsg",
     "2.00", "", "lote_gnre_consulta_v1.00.xsd"},
    {Service::ConfigUF, "GnreConfigUF", "TConsultaConfigUf", "TConfigUf", "gnreRespostaMsg", "1.00", "2.00",
     "consulta_config_uf_v1.00.xsd"},
    {Service::LoteRecepcaoConsulta, "GnreLoteRecepcaoConsulta", "TLote_ConsultaGNRE", "TRetLote_GNRE",
     "processarResponse", "2.00", "", "lote_consulta_guia_v2.00.xsd"},
    {Service::ResultadoLoteConsulta, "GnreResultadoLoteConsulta", "TConsLote_GNRE", "TResultLote_GNRE",
     "gnreRespostaMsg", "2.00", "", "lote_gnre_consulta_v1.00.xsd"},
}};

}  // namespace

const ServiceTraits& traitsOf(Service service) {
    for (const auto& traits : kServices) {
        if (traits.service == service) {
            return traits;
        }
    }
    // Reached only by a value without a row: a Service added to the enum alone would pass for
    // LoteRecepcao.
    return kServices.front();
}

bool acceptsVersion(Service service, std::string_view versaoDados) {
    const auto& traits = traitsOf(service);
    // ConfigUF takes "1.00" and "2.00", the others just "2.00". Without the emptiness test an
    // empty versaoDados would equal their empty otherVersion and be accepted.
    return versaoDados == traits.supportedVersion ||
           (!traits.otherVersion.empty() && versaoDados == traits.otherVersion);
}

bool isEnvelopeNamespaceOf(Service service, std::string_view namespaceUri) {
    // The last two namespaces do not depend on the service, so each service accepts them besides
    // its own.
    return namespaceUri == serviceNamespace(service) || namespaceUri == kProcessarWsdlNamespace ||
           namespaceUri == kConsultarWsdlNamespace;
}

bool isHeaderNamespaceOf(Service service, std::string_view namespaceUri) {
    // A header may also use the form with "/wsdl/" where serviceNamespace has "/webservice/".
    return isEnvelopeNamespaceOf(service, namespaceUri) ||
           namespaceUri == std::string(kGnreNamespace) + "/wsdl/" + std::string(traitsOf(service).name);
}

std::optional<Service> serviceForPath(std::string_view path) {
    if (!path.starts_with(kServicesPathPrefix)) {
        return std::nullopt;
    }
    // The whole remainder must equal a name, so a trailing slash or a query string finds nothing.
    const auto name = path.substr(kServicesPathPrefix.size());
    for (const auto& traits : kServices) {
        if (traits.name == name) {
            return traits.service;
        }
    }
    return std::nullopt;
}

std::optional<Service> serviceForName(std::string_view nameOrPath) {
    // A leading slash marks a path, which is then not tried as a bare name.
    if (nameOrPath.starts_with('/')) {
        return serviceForPath(nameOrPath);
    }
    for (const auto& traits : kServices) {
        if (traits.name == nameOrPath) {
            return traits.service;
        }
    }
    return std::nullopt;
}

std::string serviceNamespace(Service service) {
    return std::string(kGnreNamespace) + "/webservice/" + std::string(traitsOf(service).name);
}

// The inverse of serviceForPath, since names in the table are unique.
std::string servicePath(Service service) {
    return std::string(kServicesPathPrefix) + std::string(traitsOf(service).name);
}

}  // namespace gnre_sim
