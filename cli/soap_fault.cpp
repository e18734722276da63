/*
 * Parses a service's answer as XML, looks for a Fault directly under the Body of a SOAP envelope,
 * and turns it into three Portuguese lines for the user. readSoapFault walks the tree through
 * small lookups that take a null node and give back null or an empty string, so a missing element
 * ends as empty text instead of a crash. It copies what it finds into a SoapFault, because the
 * nodes live only as long as the parsed document. describeSoapFault then works from those strings
 * alone.
 */
#include "soap_fault.h"

#include <libxml/tree.h>

#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::cli {
namespace {

constexpr std::string_view kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
constexpr std::string_view kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";

// Compares the namespace address and not the prefix, so soapenv:Body and env:Body both match. Null
// gives false, which lets readSoapFault pass the root unchecked when parsing yields no document.
bool isSoap(const xmlNode* node, std::string_view name) {
    if (node == nullptr || node->type != XML_ELEMENT_NODE ||
        name != reinterpret_cast<const char*>(node->name) || node->ns == nullptr ||
        node->ns->href == nullptr) {
        return false;
    }
    const std::string_view ns = reinterpret_cast<const char*>(node->ns->href);
    return ns == kSoap12 || ns == kSoap11;
}

// SOAP 1.1 writes faultcode and faultstring without a namespace.
bool isPlain(const xmlNode* node, std::string_view name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
           name == reinterpret_cast<const char*>(node->name);
}

// Looks at direct children only and returns the first match. A null node gives null, so lookups
// can be nested without a check at each level.
template <typename Match>
const xmlNode* childWhere(const xmlNode* node, Match match) {
    for (const xmlNode* child = node ? node->children : nullptr; child != nullptr; child = child->next) {
        if (match(child)) {
            return child;
        }
    }
    return nullptr;
}

const xmlNode* soapChild(const xmlNode* node, std::string_view name) {
    return childWhere(node, [name](const xmlNode* child) { return isSoap(child, name); });
}

std::string trimmedContent(const xmlNode* node) {
    if (node == nullptr) {
        return {};
    }
    // libxml2 allocates this text for the caller, so it is copied into a std::string before
    // xmlFree releases it.
    xmlChar* raw = xmlNodeGetContent(node);
    std::string text = raw ? reinterpret_cast<const char*>(raw) : "";
    xmlFree(raw);
    const auto begin = text.find_first_not_of(" \t\r\n");
    const auto end = text.find_last_not_of(" \t\r\n");
    // Text that is empty or only whitespace has no first character to keep, so it becomes an empty
    // string.
    return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// "soapenv:Server.userException" -> "Server.userException".
std::string_view localPart(std::string_view code) {
    const auto colon = code.find(':');
    return colon == std::string_view::npos ? code : code.substr(colon + 1);
}

// Holds views, not copies: meaningOf fills them from string literals, which outlive every use.
struct Meaning {
    std::string_view what;
    std::string_view todo;
};

Meaning meaningOf(std::string_view code) {
    // The subcode is cut off before the prefix is. For "Sender ns1:Bad", searching the whole text
    // for a colon would leave "Bad" instead of "Sender". Without a space, find gives npos and
    // substr keeps the whole code.
    const auto local = localPart(code.substr(0, code.find(' ')));
    // Matching the beginning also covers dotted SOAP 1.1 codes such as "Client.Authentication".
    if (local.starts_with("Sender") || local.starts_with("Client")) {
        return {
            "o serviço recusou a mensagem ou os parâmetros da chamada",
            "confira a mensagem (kestrel validar ARQUIVO), a --uf e o --ambiente, corrija e envie de novo"};
    }
    if (local.starts_with("Receiver") || local.starts_with("Server")) {
        return {
            "o serviço falhou ao tratar a chamada",
            "tente de novo mais tarde; se a falha continuar, confira a mensagem (kestrel validar ARQUIVO) e "
            "procure o suporte do Portal GNRE com o motivo acima"};
    }
    if (local.starts_with("VersionMismatch")) {
        return {"o serviço não aceita a versão do envelope SOAP",
                "use a versão mais nova do kestrel32; o envelope é montado pela biblioteca"};
    }
    if (local.starts_with("MustUnderstand")) {
        return {"o serviço não entendeu um cabeçalho obrigatório do envelope",
                "use a versão mais nova do kestrel32; o envelope é montado pela biblioteca"};
    }
    return {"o serviço respondeu com uma falha",
            "confira a mensagem e tente de novo; a resposta inteira sai com --xml"};
}

}  // namespace

std::optional<SoapFault> readSoapFault(std::string_view text) {
    const auto parsed = gnre_xml::parseUntrustedXml(text);
    const xmlNode* envelope = parsed.doc ? xmlDocGetRootElement(parsed.doc.get()) : nullptr;
    const xmlNode* fault =
        isSoap(envelope, "Envelope") ? soapChild(soapChild(envelope, "Body"), "Fault") : nullptr;
    if (fault == nullptr) {
        return std::nullopt;
    }
    SoapFault read;
    // A namespaced Code child selects the SOAP 1.2 layout; otherwise the plain 1.1 names are read.
    if (const xmlNode* code = soapChild(fault, "Code")) {
        read.code = trimmedContent(soapChild(code, "Value"));
        if (const auto sub = trimmedContent(soapChild(soapChild(code, "Subcode"), "Value")); !sub.empty()) {
            read.code += " " + sub;
        }
        read.reason = trimmedContent(soapChild(soapChild(fault, "Reason"), "Text"));
    } else {
        read.code =
            trimmedContent(childWhere(fault, [](const xmlNode* c) { return isPlain(c, "faultcode"); }));
        read.reason =
            trimmedContent(childWhere(fault, [](const xmlNode* c) { return isPlain(c, "faultstring"); }));
    }
    return read;
}

// An empty code falls through to the general meaning and drops the parentheses.
std::vector<std::string> describeSoapFault(const SoapFault& fault) {
    const auto meaning = meaningOf(fault.code);
    return {"falha SOAP: " + std::string(meaning.what) +
                (fault.code.empty() ? "" : " (código " + fault.code + ")"),
            "motivo dado pelo serviço: " + (fault.reason.empty() ? std::string("(nenhum)") : fault.reason),
            "o que fazer: " + std::string(meaning.todo)};
}

}  // namespace kestrel::cli
