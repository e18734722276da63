// gnre-sim's reading of a request body, for each service, as it comes from the network.
//
// The first byte chooses the service and the SOAP version the body is read as; the rest is the
// body. The fuzzer soon finds all ten readings, and each input is read once instead of ten times,
// which keeps the executions per second high enough to go deep.
#include <cstdint>
#include <iterator>
#include <string_view>

#include "xml/service.h"
#include "xml/soap_request.h"

namespace {

constexpr gnre_sim::Service kServices[] = {
    gnre_sim::Service::LoteRecepcao, gnre_sim::Service::ResultadoLote, gnre_sim::Service::ConfigUF,
    gnre_sim::Service::LoteRecepcaoConsulta, gnre_sim::Service::ResultadoLoteConsulta};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const unsigned choice = data[0] % (2 * std::size(kServices));
    const gnre_sim::Service service = kServices[choice / 2];
    const gnre_sim::SoapVersion announced =
        choice % 2 == 0 ? gnre_sim::SoapVersion::Soap12 : gnre_sim::SoapVersion::Soap11;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    gnre_sim::readSoapRequest(service, body, announced);
    gnre_sim::soapVersionOfContentType(body);
    return 0;
}
