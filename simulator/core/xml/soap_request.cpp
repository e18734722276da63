/*
 * Turns the bytes of a request into a SoapRequest, or into the first refusal met. readSoapRequest
 * checks in a fixed order: byte rules, XML parse, envelope namespace, service elements, message.
 * The helpers hand back either nodes or a refusal in a variant, and readSoapRequest sets the SOAP
 * version on their refusals. The nodes are plain pointers into the parsed document, which
 * therefore moves into the result together with the message pointer.
 */
#include "xml/soap_request.h"

#include <algorithm>
#include <cctype>

#include "xml/strict_xml.h"

namespace gnre_sim {
namespace {

// Cuts spaces and tabs only; line breaks at the ends stay. The result is a view into the argument,
// so it must not outlive that text.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 0x7F can
               // have.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Leaves the version at its default, SOAP 1.2; the caller has to set the real one.
RequestRefusal refuse(std::string reason, FaultCode code = FaultCode::Sender) {
    return RequestRefusal{code, std::move(reason)};
}

// The first child with that local name in a namespace `accepted` takes for the service.
const xmlNode* findServiceElement(const xmlNode* parent, Service service, std::string_view localName,
                                  bool (*accepted)(Service, std::string_view) = isEnvelopeNamespaceOf) {
    for (const xmlNode* child : childElements(parent)) {
        // A child with the right name in a namespace not accepted is passed over, so a later match
        // still counts.
        if (localNameOf(child) == localName && accepted(service, namespaceOf(child))) {
            return child;
        }
    }
    return nullptr;
}

struct ServiceElements {
    const xmlNode* header = nullptr;  // may be null: answered by the service, not faulted
    // Set in every value findServiceElements returns, since a request without it is refused.
    const xmlNode* data = nullptr;
    const xmlNode* refusedHeader = nullptr;  // a gnreCabecMsg in a namespace the service does not take
};

std::variant<ServiceElements, RequestRefusal> findServiceElements(const xmlNode* envelope, Service service,
                                                                  std::string_view soapNs) {
    const xmlNode* header = findChildElement(envelope, soapNs, "Header");
    const xmlNode* body = findChildElement(envelope, soapNs, "Body");
    if (body == nullptr) {
        return refuse("No Body element in the SOAP envelope");
    }
    const xmlNode* data = findServiceElement(body, service, "gnreDadosMsg");
    if (data == nullptr) {
        // Looks again by local name alone, so that the reason can tell a wrong namespace, which it
        // quotes, from an element that is absent.
        const xmlNode* elsewhere = findChildByLocalName(body, "gnreDadosMsg");
        return refuse(elsewhere ? "No such operation 'gnreDadosMsg' in namespace '" +
                                      std::string(namespaceOf(elsewhere)) + "'; this service expects '" +
                                      serviceNamespace(service) + "'"
                                : std::string("No such operation: the Body holds no gnreDadosMsg element"));
    }
    // The header is matched with isHeaderNamespaceOf, while gnreDadosMsg above uses the default,
    // isEnvelopeNamespaceOf.
    const xmlNode* cabec =
        header ? findServiceElement(header, service, "gnreCabecMsg", isHeaderNamespaceOf) : nullptr;
    // Searched only when no accepted header was found, so at most one of cabec and refused is set.
    const xmlNode* refused = header && !cabec ? findChildByLocalName(header, "gnreCabecMsg") : nullptr;
    return ServiceElements{cabec, data, refused};
}

std::variant<const xmlNode*, RequestRefusal> findMessage(const xmlNode* data, const ServiceTraits& traits) {
    const auto elements = childElements(data);
    const std::string expected = std::string(traits.requestRoot);
    const std::string exception = "java.lang.IllegalArgumentException: ";
    if (elements.empty()) {
        return refuse(exception + "gnreDadosMsg is empty; this service expects a " + expected + " message");
    }
    if (elements.size() > 1) {
        return refuse(exception + "gnreDadosMsg must hold a single " + expected + " message");
    }
    // The two size checks above guarantee exactly one element here.
    const xmlNode* message = elements.front();
    if (!isElement(message, kGnreNamespace, traits.requestRoot)) {
        return refuse(exception + "message " + std::string(localNameOf(message)) + " (namespace '" +
                      std::string(namespaceOf(message)) + "') received; this service expects " + expected +
                      " in namespace '" + std::string(kGnreNamespace) + "'");
    }
    return message;
}

}  // namespace

std::optional<SoapVersion> soapVersionOfContentType(std::string_view contentType) {
    // Without a semicolon, find gives npos and substr takes the whole text. "Text/XML ;
    // charset=utf-8" is cut to "Text/XML ", trimmed to "Text/XML", and matches as SOAP 1.1.
    const auto mediaType = trim(contentType.substr(0, contentType.find(';')));
    if (equalsIgnoringCase(mediaType, "application/soap+xml")) {
        return SoapVersion::Soap12;
    }
    if (equalsIgnoringCase(mediaType, "text/xml")) {
        return SoapVersion::Soap11;
    }
    return std::nullopt;
}

std::variant<SoapRequest, RequestRefusal> readSoapRequest(Service service, std::string_view body,
                                                          SoapVersion announced) {
    // Runs on the raw bytes before the parser sees them. Until the envelope is recognised,
    // refusals carry the announced version, as nothing better is known.
    if (auto problem = strictXmlProblem(body)) {
        return RequestRefusal{FaultCode::Unreadable, std::move(*problem), announced};
    }
    auto parsed = parseUntrustedXml(body);
    if (!parsed.doc) {
        return RequestRefusal{FaultCode::Unreadable,
                              saxParseReason(parsed.line, parsed.column, parsed.message), announced};
    }
    const xmlNode* envelope = xmlDocGetRootElement(parsed.doc.get());
    // From here the envelope decides, not the content type: a SOAP 1.1 envelope announced as 1.2
    // is handled as 1.1.
    SoapVersion version = SoapVersion::Soap12;
    if (isElement(envelope, kSoap11Namespace, "Envelope")) {
        version = SoapVersion::Soap11;
    } else if (!isElement(envelope, kSoap12Namespace, "Envelope")) {
        return RequestRefusal{
            FaultCode::VersionMismatch,
            "Version Mismatch: the root element is neither a SOAP 1.2 nor a SOAP 1.1 Envelope", announced};
    }
    const auto soapNs = version == SoapVersion::Soap11 ? kSoap11Namespace : kSoap12Namespace;
    auto elements = findServiceElements(envelope, service, soapNs);
    if (auto* refusal = std::get_if<RequestRefusal>(&elements)) {
        // Without this a SOAP 1.1 client would get a SOAP 1.2 fault, the default in refuse.
        refusal->version = version;
        return std::move(*refusal);
    }
    // Copies of raw pointers into parsed.doc, which must stay alive while they are used.
    const auto [cabec, data, refusedCabec] = std::get<ServiceElements>(elements);
    auto message = findMessage(data, traitsOf(service));
    if (auto* refusal = std::get_if<RequestRefusal>(&message)) {
        refusal->version = version;
        return std::move(*refusal);
    }
    SoapRequest request;
    request.version = version;
    request.headerFound = cabec != nullptr;
    // A header without a namespace gives an empty string here, which differs from the unset
    // optional.
    if (refusedCabec != nullptr) {
        request.refusedHeaderNamespace = std::string(namespaceOf(refusedCabec));
    }
    if (cabec != nullptr) {
        const xmlNode* versao = findChildByLocalName(cabec, "versaoDados");
        // An absent versaoDados and an empty one both end as an empty string; neither is refused
        // here.
        request.versaoDados = versao ? std::string(trim(directText(versao))) : std::string();
        if (const xmlNode* uf = findChildByLocalName(cabec, "cUF")) {
            request.cUF = directText(uf);
        }
    }
    request.message = std::get<const xmlNode*>(message);
    // Moving the owner leaves the nodes where they are, so the message pointer set above stays
    // valid.
    request.doc = std::move(parsed.doc);
    return request;
}

}  // namespace gnre_sim
