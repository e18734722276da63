// Reading a request the way the GNRE services do: SOAP 1.2 content type, a
// well-formed SOAP 1.2 envelope, gnreCabecMsg and gnreDadosMsg in the namespace of
// the addressed service, and the service's message as the one child of gnreDadosMsg.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <variant>

#include "service.h"
#include "xml_document.h"

namespace gnre_sim {

// SOAP 1.2 fault codes the simulator answers with.
enum class FaultCode {
    VersionMismatch,  // an envelope of another SOAP version
    Sender,           // anything else wrong with the request
};

struct RequestRefusal {
    FaultCode code = FaultCode::Sender;
    std::string reason;  // Portuguese, one line
};

struct SoapRequest {
    XmlDocPtr doc;                     // owns everything below
    std::string versaoDados;           // text of gnreCabecMsg/versaoDados
    std::string cUF;                   // text of gnreCabecMsg/cUF, when sent
    const xmlNode* message = nullptr;  // the request message element inside gnreDadosMsg
};

// True when the media type is application/soap+xml (any case; parameters allowed).
bool isSoap12ContentType(std::string_view contentType);

std::variant<SoapRequest, RequestRefusal> readSoapRequest(Service service, std::string_view body);

}  // namespace gnre_sim
