/*
 * Turns the body of a SOAP post into the service message inside it, or into a refusal with a
 * Portuguese reason. readSoapRequest runs the steps in order: drop a nested XML declaration,
 * parse, recognise the envelope, find the service's elements, check the message. The first step
 * that fails ends the reading, so one problem is reported at a time. The nodes handed from step to
 * step belong to the parsed document, which moves into the result at the end.
 */
#include "soap_request.h"

#include <algorithm>
#include <cctype>

namespace gnre_sim {
namespace {

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 can have,
               // hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Any child element with that local name, whatever its namespace, or nullptr.
const xmlNode* findByLocalName(const xmlNode* parent, std::string_view localName) {
    for (const xmlNode* child : childElements(parent)) {
        if (localNameOf(child) == localName) {
            return child;
        }
    }
    return nullptr;
}

// The helpers below do not know which version to answer in; readSoapRequest sets it on the refusal
// before passing it on.
RequestRefusal refuse(std::string reason, FaultCode code = FaultCode::Sender) {
    return RequestRefusal{code, std::move(reason)};
}

// The first child with that local name in one of the service's envelope namespaces.
const xmlNode* findServiceElement(const xmlNode* parent, Service service, std::string_view localName) {
    for (const xmlNode* child : childElements(parent)) {
        if (localNameOf(child) == localName && isEnvelopeNamespaceOf(service, namespaceOf(child))) {
            return child;
        }
    }
    return nullptr;
}

struct ServiceElements {
    const xmlNode* header = nullptr;  // may be null: answered by the service, not faulted
    const xmlNode* data = nullptr;
};

std::variant<ServiceElements, RequestRefusal> findServiceElements(const xmlNode* envelope, Service service,
                                                                  std::string_view soapNs) {
    const xmlNode* header = findChildElement(envelope, soapNs, "Header");
    const xmlNode* body = findChildElement(envelope, soapNs, "Body");
    if (body == nullptr) {
        return refuse("Envelope sem Body");
    }
    const xmlNode* data = findServiceElement(body, service, "gnreDadosMsg");
    if (data == nullptr) {
        // This second search ignores the namespace and serves only the wording: a gnreDadosMsg in
        // a foreign namespace is reported with the namespace it has, and one found nowhere is
        // reported as missing.
        const xmlNode* elsewhere = findByLocalName(body, "gnreDadosMsg");
        return refuse(elsewhere ? "gnreDadosMsg no namespace '" + std::string(namespaceOf(elsewhere)) +
                                      "'; este serviço espera '" + serviceNamespace(service) + "'"
                                : std::string("Elemento gnreDadosMsg ausente no Body"));
    }
    // A missing Header and a Header without the service's gnreCabecMsg both give null here, which
    // readSoapRequest turns into headerFound = false.
    return ServiceElements{header ? findServiceElement(header, service, "gnreCabecMsg") : nullptr, data};
}

std::variant<const xmlNode*, RequestRefusal> findMessage(const xmlNode* data, const ServiceTraits& traits) {
    const auto elements = childElements(data);
    const std::string expected = std::string(traits.requestRoot);
    if (elements.empty()) {
        return refuse("gnreDadosMsg vazio: este serviço espera a mensagem " + expected);
    }
    if (elements.size() > 1) {
        return refuse("gnreDadosMsg deve conter uma única mensagem " + expected);
    }
    // front() needs the empty check above; after both checks this is the single child element.
    const xmlNode* message = elements.front();
    if (!isElement(message, kGnreNamespace, traits.requestRoot)) {
        return refuse("Mensagem " + std::string(localNameOf(message)) + " (namespace '" +
                      std::string(namespaceOf(message)) + "') recebida; este serviço espera " + expected +
                      " no namespace '" + std::string(kGnreNamespace) + "'");
    }
    return message;
}

// Host programs pass message files on as they are, XML declaration (and byte-order
// mark) included, so the message in gnreDadosMsg may start with its own declaration,
// which no XML parser takes in mid-document. That one declaration is dropped before
// parsing; anything else stays as sent.
std::string withoutMessageDeclaration(std::string_view body) {
    std::string text(body);
    // A search on plain text, as there is no document yet: the first occurrence of the name is
    // taken as the opening tag and the next '>' as its end.
    const auto data = text.find("gnreDadosMsg");
    const auto tagEnd = data == std::string::npos ? std::string::npos : text.find('>', data);
    // A self-closing <gnreDadosMsg/> has no content that could start with a declaration;
    // findMessage refuses it later as empty.
    if (tagEnd == std::string::npos || text[tagEnd - 1] == '/') {
        return text;
    }
    auto start = tagEnd + 1;
    // start may equal the text's size here, which compare accepts. It moves past the mark and the
    // blanks, so these stay in the text and only the declaration is erased.
    if (text.compare(start, 3, "\xEF\xBB\xBF") == 0) {
        start += 3;
    }
    start = text.find_first_not_of(" \t\r\n", start);
    // The character after "<?xml" must be a blank or '?'. That tells a declaration from an
    // instruction such as <?xml-stylesheet, where a '-' follows.
    if (start == std::string::npos || text.compare(start, 5, "<?xml") != 0 || start + 5 >= text.size() ||
        std::string_view(" \t\r\n?").find(text[start + 5]) == std::string_view::npos) {
        return text;
    }
    const auto declarationEnd = text.find("?>", start);
    // A declaration that is never closed is left in place for the parser to judge.
    if (declarationEnd != std::string::npos) {
        text.erase(start, declarationEnd + 2 - start);
    }
    return text;
}

}  // namespace

std::optional<SoapVersion> soapVersionOfContentType(std::string_view contentType) {
    // Without a ';' find gives npos and substr keeps the whole text. "text/xml; charset=utf-8" is
    // cut to "text/xml".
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
    auto parsed = parseUntrustedXml(withoutMessageDeclaration(body));
    if (!parsed.doc) {
        // The envelope has not been read yet, so the version announced by the caller is the only
        // one to answer in.
        return RequestRefusal{FaultCode::Sender, "XML mal formado: " + parsed.error, announced};
    }
    const xmlNode* envelope = xmlDocGetRootElement(parsed.doc.get());
    // The namespace of the envelope decides the version from here on, not the announced one.
    // Soap12 holds unless the root is a SOAP 1.1 Envelope, and a root that is neither ends the
    // reading.
    SoapVersion version = SoapVersion::Soap12;
    if (isElement(envelope, kSoap11Namespace, "Envelope")) {
        version = SoapVersion::Soap11;
    } else if (!isElement(envelope, kSoap12Namespace, "Envelope")) {
        return RequestRefusal{FaultCode::VersionMismatch,
                              "O elemento raiz não é um envelope SOAP 1.2 nem SOAP 1.1", announced};
    }
    const auto soapNs = version == SoapVersion::Soap11 ? kSoap11Namespace : kSoap12Namespace;
    auto elements = findServiceElements(envelope, service, soapNs);
    if (auto* refusal = std::get_if<RequestRefusal>(&elements)) {
        refusal->version = version;
        return std::move(*refusal);
    }
    const auto [cabec, data] = std::get<ServiceElements>(elements);
    auto message = findMessage(data, traitsOf(service));
    if (auto* refusal = std::get_if<RequestRefusal>(&message)) {
        refusal->version = version;
        return std::move(*refusal);
    }
    SoapRequest request;
    request.version = version;
    request.headerFound = cabec != nullptr;
    if (cabec != nullptr) {
        // The header's children are taken by local name, whatever their namespace. A missing
        // versaoDados leaves the text empty, so it looks the same as an empty element; headerFound
        // tells whether there was a header at all.
        const xmlNode* versao = findByLocalName(cabec, "versaoDados");
        request.versaoDados = versao ? std::string(trim(directText(versao))) : std::string();
        if (const xmlNode* uf = findByLocalName(cabec, "cUF")) {
            request.cUF = directText(uf);
        }
    }
    request.message = std::get<const xmlNode*>(message);
    // Moving the document hands over its ownership without moving the nodes, so request.message
    // stays valid for as long as request.doc lives.
    request.doc = std::move(parsed.doc);
    return request;
}

}  // namespace gnre_sim
