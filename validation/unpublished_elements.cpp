/*
 * Takes enderecoObr out of a TConfigUf message when the schema in use does not declare it, and
 * checks its form by hand instead. setAsideUnpublishedElements edits the caller's tree, so it has
 * to run before the schema validation, and it returns the problems for the caller to add to the
 * report. Only direct children of the message are looked at.
 */
#include "unpublished_elements.h"

#include <fstream>
#include <sstream>
#include <string>

#include "kestrel/gnre_xml/gnre_elements.h"
#include "xml_path.h"

namespace kestrel::validation {
namespace {

using gnre_xml::content;
using gnre_xml::named;

// A plain text search of the main file, not of the files it includes; only name with double quotes
// matches. A file that cannot be opened reads as empty and gives false.
bool schemaDeclares(const std::filesystem::path& mainSchema, const std::string& element) {
    std::ifstream in(mainSchema, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().find("name=\"" + element + "\"") != std::string::npos;
}

// enderecoObr: emitCpf then emitCnpj, each S or N.
std::vector<Finding> addressRequirementProblems(const xmlNode* address, const xmlNode* message) {
    std::vector<Finding> problems;
    const auto problem = [&](const xmlNode* node, std::string text) {
        problems.push_back({static_cast<int>(xmlGetLineNo(node)), gnre_xml::text(node->name),
                            pathBelow(node, message), std::move(text)});
    };
    const char* expected[] = {"emitCpf", "emitCnpj"};
    std::size_t next = 0;
    for (const xmlNode* node = address->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        // With only emitCnpj present, this reports emitCpf as missing and moves on, so emitCnpj is
        // then accepted and not called misplaced.
        if (next < 2 && !named(node, expected[next]) && next + 1 < 2 && named(node, expected[next + 1])) {
            problem(address, std::string("falta o elemento ") + expected[next] + " em enderecoObr");
            ++next;
        }
        if (next >= 2 || !named(node, expected[next])) {
            problem(node,
                    "elemento fora do lugar em enderecoObr (esperado: emitCpf e emitCnpj, nesta ordem)");
            continue;
        }
        ++next;
        const auto flag = content(node);
        if (flag != "S" && flag != "N") {
            problem(node, "o valor '" + flag + "' não é aceito (aceitos: S, N)");
        }
    }
    if (next < 2) {
        problem(address, std::string("falta o elemento ") + expected[next] + " em enderecoObr");
    }
    return problems;
}

}  // namespace

std::vector<Finding> setAsideUnpublishedElements(xmlNode* message, const MessageSchema& schema,
                                                 const std::filesystem::path& mainSchema) {
    std::vector<Finding> problems;
    if (!schema.message.starts_with("TConfigUf") || schemaDeclares(mainSchema, "enderecoObr")) {
        return problems;
    }
    for (xmlNode* node = message->children; node != nullptr;) {
        // Read now, because the node may be freed below.
        xmlNode* next = node->next;
        if (node->type == XML_ELEMENT_NODE && named(node, "enderecoObr")) {
            // Comes before the unlinking, as pathBelow needs the parent and siblings.
            const auto found = addressRequirementProblems(node, message);
            problems.insert(problems.end(), found.begin(), found.end());
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
    return problems;
}

}  // namespace kestrel::validation
