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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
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

RequestRefusal refuse(std::string reason, FaultCode code = FaultCode::Sender) {
    return RequestRefusal{code, std::move(reason)};
}

std::string wrongNamespace(std::string_view element, const xmlNode* node, const std::string& expected) {
    const auto found = namespaceOf(node);
    return std::string(element) + " no namespace '" + std::string(found) + "'; este serviço espera '" +
           expected + "'";
}

struct ServiceElements {
    const xmlNode* header = nullptr;
    const xmlNode* data = nullptr;
};

std::variant<ServiceElements, RequestRefusal> findServiceElements(const xmlNode* envelope,
                                                                  const std::string& serviceNs) {
    const xmlNode* header = findChildElement(envelope, kSoap12Namespace, "Header");
    const xmlNode* body = findChildElement(envelope, kSoap12Namespace, "Body");
    if (body == nullptr) {
        return refuse("Envelope sem soap12:Body");
    }
    const xmlNode* cabec = header ? findByLocalName(header, "gnreCabecMsg") : nullptr;
    if (cabec == nullptr) {
        return refuse("Cabeçalho gnreCabecMsg ausente em soap12:Header");
    }
    if (namespaceOf(cabec) != serviceNs) {
        return refuse(wrongNamespace("gnreCabecMsg", cabec, serviceNs));
    }
    const xmlNode* data = findByLocalName(body, "gnreDadosMsg");
    if (data == nullptr) {
        return refuse("Elemento gnreDadosMsg ausente em soap12:Body");
    }
    if (namespaceOf(data) != serviceNs) {
        return refuse(wrongNamespace("gnreDadosMsg", data, serviceNs));
    }
    return ServiceElements{cabec, data};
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
    const auto data = text.find("gnreDadosMsg");
    const auto tagEnd = data == std::string::npos ? std::string::npos : text.find('>', data);
    if (tagEnd == std::string::npos || text[tagEnd - 1] == '/') {
        return text;
    }
    auto start = tagEnd + 1;
    if (text.compare(start, 3, "\xEF\xBB\xBF") == 0) {
        start += 3;
    }
    start = text.find_first_not_of(" \t\r\n", start);
    if (start == std::string::npos || text.compare(start, 5, "<?xml") != 0 || start + 5 >= text.size() ||
        std::string_view(" \t\r\n?").find(text[start + 5]) == std::string_view::npos) {
        return text;
    }
    const auto declarationEnd = text.find("?>", start);
    if (declarationEnd != std::string::npos) {
        text.erase(start, declarationEnd + 2 - start);
    }
    return text;
}

}  // namespace

bool isSoap12ContentType(std::string_view contentType) {
    const auto mediaType = trim(contentType.substr(0, contentType.find(';')));
    return equalsIgnoringCase(mediaType, "application/soap+xml");
}

std::variant<SoapRequest, RequestRefusal> readSoapRequest(Service service, std::string_view body) {
    auto parsed = parseUntrustedXml(withoutMessageDeclaration(body));
    if (!parsed.doc) {
        return refuse("XML mal formado: " + parsed.error);
    }
    const xmlNode* envelope = xmlDocGetRootElement(parsed.doc.get());
    if (isElement(envelope, kSoap11Namespace, "Envelope")) {
        return refuse("Envelope SOAP 1.1 recebido; este serviço aceita somente SOAP 1.2",
                      FaultCode::VersionMismatch);
    }
    if (!isElement(envelope, kSoap12Namespace, "Envelope")) {
        return refuse("O elemento raiz não é um envelope SOAP 1.2 (soap12:Envelope)");
    }
    const auto& traits = traitsOf(service);
    const std::string serviceNs = serviceNamespace(service);
    auto elements = findServiceElements(envelope, serviceNs);
    if (auto* refusal = std::get_if<RequestRefusal>(&elements)) {
        return std::move(*refusal);
    }
    const auto [cabec, data] = std::get<ServiceElements>(elements);
    const xmlNode* versao = findChildElement(cabec, serviceNs, "versaoDados");
    if (versao == nullptr || directText(versao).empty()) {
        return refuse("versaoDados ausente em gnreCabecMsg");
    }
    auto message = findMessage(data, traits);
    if (auto* refusal = std::get_if<RequestRefusal>(&message)) {
        return std::move(*refusal);
    }
    SoapRequest request;
    request.versaoDados = directText(versao);
    if (const xmlNode* uf = findChildElement(cabec, serviceNs, "cUF")) {
        request.cUF = directText(uf);
    }
    request.message = std::get<const xmlNode*>(message);
    request.doc = std::move(parsed.doc);
    return request;
}

}  // namespace gnre_sim
