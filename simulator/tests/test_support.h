// Helpers shared by the simulator's tests: request envelopes in the form the
// library posts them, the example batch, and XSD checks of the answers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "xml/service.h"
#include "xml/xml_document.h"

namespace gnre_sim::testing {

std::filesystem::path sharedGnreDir();  // .../shared/gnre
std::filesystem::path xsdDir();         // the 2.13 schema set, what the portal uses today
std::filesystem::path xsd205Dir();      // the 2.05 schema set
std::filesystem::path examplesDir();
std::string readFile(const std::filesystem::path& path);

// The example batch shipped with the project (two guides), without its XML declaration.
std::string exampleBatch();

// The envelope exactly as the library builds it: no blanks between the pieces, then
// every line ended with CR LF.
std::string libraryEnvelope(Service service, std::string_view message, std::string_view versaoDados,
                            int cUF = 35);
// The same with the service's own versaoDados.
std::string libraryEnvelope(Service service, std::string_view message);

std::string resultQuery(std::string_view receipt, std::string_view ambiente = "2");
std::string configQuery(std::string_view uf, std::string_view receita = {});

// The payload element of an answer envelope (inside soapenv:Body and the wrapper), SOAP 1.2 or 1.1.
struct AnswerPayload {
    XmlDocPtr doc;
    const xmlNode* wrapper = nullptr;
    const xmlNode* payload = nullptr;
};
AnswerPayload payloadOf(std::string_view envelope);

// Validates the answer payload against a schema (of the 2.13 set unless told); the problem, if any.
std::optional<std::string> answerSchemaProblem(std::string_view envelope, std::string_view mainSchema,
                                               const std::filesystem::path& schemaFolder = xsdDir());

// The first descendant element with that local name (depth first), or nullptr.
const xmlNode* firstDescendant(const xmlNode* root, std::string_view localName);
// Text of the first descendant element with that local name ("" when absent).
std::string textOf(const xmlNode* root, std::string_view localName);
int countOf(const xmlNode* root, std::string_view localName);

}  // namespace gnre_sim::testing
