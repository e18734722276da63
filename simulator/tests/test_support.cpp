#include "test_support.h"

#include <kestrel/testing/shared_material.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "xml/xsd_schema.h"

namespace gnre_sim::testing {
namespace {

// Turns CR LF, a lone CR or a lone LF into CR LF, then adds one more at the end. "a\nb" becomes
// "a\r\nb\r\n"; text that already ends in a line break gets an empty last line, and empty text
// becomes a single CR LF.
std::string crlfLines(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR LF pair is stepped over as one break; going one character at a time would
            // double it.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out + "\r\n";
}

}  // namespace

std::filesystem::path sharedGnreDir() {
    return kestrel::testing::sharedGnreFolder();
}

std::filesystem::path xsdDir() {
    return sharedGnreDir() / "xsd" / "v2.13-2025";
}

std::filesystem::path xsd205Dir() {
    return sharedGnreDir() / "xsd";
}

std::filesystem::path examplesDir() {
    return GNRE_SIM_EXAMPLES_DIR;
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the stored bytes, without line-ending translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string exampleBatch() {
    auto text = readFile(examplesDir() / "lote-exemplo.xml");
    // Drops everything before the root tag, since an XML declaration may not stand inside the
    // envelope. If the tag is absent, find gives npos and substr throws std::out_of_range.
    return text.substr(text.find("<TLote_GNRE"));
}

// The message is inserted unescaped, so it must be well-formed XML without a declaration of its
// own. Header and body wrapper carry the same service namespace.
std::string libraryEnvelope(Service service, std::string_view message, std::string_view versaoDados,
                            int cUF) {
    const auto ns = serviceNamespace(service);
    std::string envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap12:Header><gnreCabecMsg xmlns=\"" +
        ns + "\"><cUF>" + std::to_string(cUF) + "</cUF><versaoDados>" + std::string(versaoDados) +
        "</versaoDados></gnreCabecMsg></soap12:Header><soap12:Body><gnreDadosMsg xmlns=\"" + ns + "\">" +
        std::string(message) + "</gnreDadosMsg></soap12:Body></soap12:Envelope>";
    // Runs over the finished envelope, so line breaks inside the message are converted too.
    return crlfLines(envelope);
}

std::string libraryEnvelope(Service service, std::string_view message) {
    return libraryEnvelope(service, message, traitsOf(service).supportedVersion);
}

std::string resultQuery(std::string_view receipt, std::string_view ambiente) {
    return "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>" + std::string(ambiente) +
           "</ambiente><numeroRecibo>" + std::string(receipt) + "</numeroRecibo></TConsLote_GNRE>";
}

std::string configQuery(std::string_view uf, std::string_view receita) {
    std::string query = "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>" +
                        std::string(uf) + "</uf>";
    // An empty receita leaves the element out instead of sending it empty.
    if (!receita.empty()) {
        query += "<receita>" + std::string(receita) + "</receita>";
    }
    return query + "</TConsultaConfigUf>";
}

AnswerPayload payloadOf(std::string_view envelope) {
    AnswerPayload answer;
    auto parsed = parseUntrustedXml(envelope);
    if (!parsed.doc) {
        throw std::runtime_error("answer is not XML: " + parsed.error);
    }
    const xmlNode* root = xmlDocGetRootElement(parsed.doc.get());
    const xmlNode* body = findChildElement(root, kSoap12Namespace, "Body");
    if (body == nullptr) {
        body = findChildElement(root, kSoap11Namespace, "Body");
    }
    const auto wrappers = childElements(body);  // none without a body
    if (wrappers.size() != 1) {
        throw std::runtime_error("answer body does not hold one wrapper");
    }
    const auto payloads = childElements(wrappers.front());
    if (payloads.size() != 1) {
        throw std::runtime_error("answer wrapper does not hold one payload");
    }
    answer.wrapper = wrappers.front();
    answer.payload = payloads.front();
    answer.doc = std::move(parsed.doc);
    return answer;
}

std::optional<std::string> answerSchemaProblem(std::string_view envelope, std::string_view mainSchema,
                                               const std::filesystem::path& schemaFolder) {
    // The local keeps the document alive while its payload is validated.
    const auto answer = payloadOf(envelope);
    return XsdSchema::load(schemaFolder / mainSchema)->validate(answer.payload);
}

// Tries a child, then its descendants, then the next sibling. The starting node itself is not
// tested and must not be null; namespaces are ignored.
const xmlNode* firstDescendant(const xmlNode* node, std::string_view localName) {
    for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (localNameOf(child) == localName) {
            return child;
        }
        if (const auto* found = firstDescendant(child, localName)) {
            return found;
        }
    }
    return nullptr;
}

std::string textOf(const xmlNode* root, std::string_view localName) {
    const auto* found = firstDescendant(root, localName);
    return found ? directText(found) : std::string();
}

// Counts matches at every depth, also those nested in another match, but not root itself: a root
// holding an x that holds another x gives 2.
int countOf(const xmlNode* root, std::string_view localName) {
    int count = 0;
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            count += (localNameOf(child) == localName ? 1 : 0) + countOf(child, localName);
        }
    }
    return count;
}

}  // namespace gnre_sim::testing
