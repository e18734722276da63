// Reading a request the way the GNRE services' SOAP stack does: strict XML (UTF-8, a
// declaration or byte-order mark only at the very start), a well-formed SOAP 1.2
// or SOAP 1.1 envelope, gnreCabecMsg and gnreDadosMsg found by local name in the
// service's namespace or one of the WSDL namespaces (service.h), and the service's
// message as the one child of gnreDadosMsg. A missing header or versaoDados is not a
// fault: the service answers it with a code of its own.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "xml/service.h"
#include "xml/xml_document.h"

namespace gnre_sim {

// The SOAP version a request came in; the answer goes back in the same one.
enum class SoapVersion { Soap11, Soap12 };

// Fault codes the simulator answers with (written per SOAP version).
enum class FaultCode {
    VersionMismatch,  // an envelope that is neither SOAP 1.1 nor SOAP 1.2
    Unreadable,       // bytes the XML parser refuses (Axis: Server.userException)
    Sender,           // anything else wrong with the request
};

struct RequestRefusal {
    FaultCode code = FaultCode::Sender;
    std::string reason;  // one line, in English as the portal's Java stack writes it
    SoapVersion version = SoapVersion::Soap12;
};

struct SoapRequest {
    XmlDocPtr doc;  // owns everything below
    SoapVersion version = SoapVersion::Soap12;
    bool headerFound = false;  // gnreCabecMsg present in the SOAP header
    // Without headerFound: the namespace of a gnreCabecMsg the header holds in a namespace this
    // service does not take ("" for one without namespace), for the log; nothing when it has none.
    std::optional<std::string> refusedHeaderNamespace;
    std::string versaoDados;           // text of gnreCabecMsg/versaoDados ("" when absent)
    std::string cUF;                   // text of gnreCabecMsg/cUF, when sent
    const xmlNode* message = nullptr;  // the request message element inside gnreDadosMsg
};

// The SOAP version a content type announces: application/soap+xml is 1.2, text/xml
// is 1.1 (any case, parameters allowed); anything else is no SOAP request.
std::optional<SoapVersion> soapVersionOfContentType(std::string_view contentType);

// `announced` is the content type's version: the fault for an unreadable body uses it.
std::variant<SoapRequest, RequestRefusal> readSoapRequest(Service service, std::string_view body,
                                                          SoapVersion announced = SoapVersion::Soap12);

}  // namespace gnre_sim
