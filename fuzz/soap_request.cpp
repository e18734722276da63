// gnre-sim's reading of a request body, for each service, as it comes from the network.
#include <cstdint>
#include <string_view>

#include "xml/service.h"
#include "xml/soap_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    for (gnre_sim::Service service :
         {gnre_sim::Service::LoteRecepcao, gnre_sim::Service::ResultadoLote, gnre_sim::Service::ConfigUF,
          gnre_sim::Service::LoteRecepcaoConsulta, gnre_sim::Service::ResultadoLoteConsulta}) {
        for (gnre_sim::SoapVersion announced : {gnre_sim::SoapVersion::Soap12, gnre_sim::SoapVersion::Soap11}) {
            gnre_sim::readSoapRequest(service, body, announced);
        }
    }
    gnre_sim::soapVersionOfContentType(body);
    return 0;
}
