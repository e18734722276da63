/*
 * Looks for mistakes in a request that its schema does not explain well: tax numbers with wrong
 * check digits, and access keys with letters in an origin document. One entry point checks the
 * root and then walks the libxml2 tree, adding a finding with line, path and a Portuguese text for
 * each mistake. The other takes findings already made by the schema validation and extends their
 * text, so it must run after that. The tree is only read, and must outlive the calls.
 */
#include "kestrel/validation/content_checks.h"

#include <kestrel/gnre_xml/gnre_elements.h>
#include <kestrel/tax_id.h>

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <string_view>

#include "kestrel/validation/message_kind.h"
#include "xml_path.h"

namespace kestrel::validation {
namespace {

// The requests whose numbers the user typed.
constexpr std::array<std::string_view, 2> kRequestRoots = {"TLote_GNRE", "TLote_ConsultaGNRE"};

// Document types whose number is an NF-e access key of 44 characters (22; 24 for a final consumer).
constexpr std::array<std::string_view, 2> kAccessKeyTypes = {"22", "24"};
constexpr std::size_t kAccessKeyLength = 44;

// The view points into the node itself, so it is valid only as long as the tree and the node's
// name are unchanged.
std::string_view nameOf(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

// libxml2 returns an allocated copy here, which must go back through xmlFree. Null becomes an
// empty text. For an element the content includes the text of its descendants.
std::string contentOf(const xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// Reads only attributes without a namespace. A missing attribute and an empty one both give an
// empty text.
std::string attributeOf(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetNoNsProp(node, BAD_CAST name);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

// Counts from 1 over the earlier siblings with the same name, skipping white space, comments and
// other elements. The third TDadosGNRE gives 3, whatever stands between them.
int positionAmongNamesakes(const xmlNode* node) {
    int position = 1;
    for (const xmlNode* sibling = node->prev; sibling; sibling = sibling->prev) {
        position += sibling->type == XML_ELEMENT_NODE && xmlStrEqual(sibling->name, node->name) ? 1 : 0;
    }
    return position;
}

// Gives the nearest enclosing element with one of the names. The node itself is not considered,
// and the climb ends at the document node, which is not an element.
const xmlNode* ancestorNamed(const xmlNode* node, std::initializer_list<std::string_view> names) {
    for (const xmlNode* up = node->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent) {
        if (std::find(names.begin(), names.end(), nameOf(up)) != names.end()) {
            return up;
        }
    }
    return nullptr;
}

// "guia 2, item 1: " or "consulta 3: ", so that a finding names the guide as the user counts.
std::string whereInMessage(const xmlNode* node) {
    std::string where;
    if (const xmlNode* guide = ancestorNamed(node, {"TDadosGNRE"})) {
        where = "guia " + std::to_string(positionAmongNamesakes(guide));
    } else if (const xmlNode* query = ancestorNamed(node, {"consulta"})) {
        where = "consulta " + std::to_string(positionAmongNamesakes(query));
    }
    // Added to the guide or query if there is one. An item outside both stands alone, as "item 1:
    // ".
    if (const xmlNode* item = ancestorNamed(node, {"item"})) {
        where +=
            (where.empty() ? "" : ", ") + std::string("item ") + std::to_string(positionAmongNamesakes(item));
    }
    return where.empty() ? where : where + ": ";
}

// " do emitente" / " do destinatário", from the party the identification belongs to.
std::string partyOf(const xmlNode* node) {
    if (ancestorNamed(node, {"contribuinteEmitente", "c03_idContribuinteEmitente", "emitenteId"})) {
        return " do emitente";
    }
    if (ancestorNamed(node, {"contribuinteDestinatario", "c35_idContribuinteDestinatario"})) {
        return " do destinatário";
    }
    // Outside both parties the message names just the element and its value.
    return "";
}

// Both checks below build their findings here, so the position prefix has the same form in each.
Finding findingAt(const xmlNode* node, const xmlNode* message, std::string text) {
    return {static_cast<int>(xmlGetLineNo(node)), std::string(nameOf(node)), pathBelow(node, message),
            whereInMessage(node) + text};
}

// Recalculates the check digits of a CNPJ or CPF and compares them with the last two characters. A
// number ending in 82 for which the calculation gives 81 is reported with both pairs.
void checkTaxNumber(const xmlNode* node, const xmlNode* message, std::vector<Finding>& findings) {
    const bool cnpj = nameOf(node) == "CNPJ";
    const std::string value = contentOf(node);
    if (tax_id::kindOf(value) != (cnpj ? tax_id::Kind::Cnpj : tax_id::Kind::Cpf)) {
        return;  // the schema's pattern tells what is wrong with its form
    }
    const auto expected = cnpj ? tax_id::cnpjCheckDigits(value) : tax_id::cpfCheckDigits(value);
    // Taking the last two characters relies on the check of the kind above, which has already
    // turned away values of another form. The view refers to value and must not outlive it.
    const auto written = std::string_view(value).substr(value.size() - 2);
    if (expected && *expected != written) {
        findings.push_back(findingAt(node, message,
                                     "o " + std::string(nameOf(node)) + partyOf(node) + " " + value +
                                         " tem dígitos verificadores errados: terminam em " +
                                         std::string(written) + ", o cálculo dá " + *expected +
                                         "; confira o número no cadastro"));
    }
}

// Requires 44 bytes, all ASCII letters or digits, with at least one letter. A key of digits alone
// gives false, and so does one with spaces or punctuation. The ranges are compared directly so
// that the locale has no say.
bool isAccessKeyWithLetters(std::string_view value) {
    const auto isAsciiLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto isAsciiAlnum = [&](char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9'); };
    return value.size() == kAccessKeyLength && std::all_of(value.begin(), value.end(), isAsciiAlnum) &&
           std::any_of(value.begin(), value.end(), isAsciiLetter);
}

void checkOriginDocument(const xmlNode* node, const xmlNode* message, std::vector<Finding>& findings) {
    const std::string tipo = attributeOf(node, "tipo");
    if (std::find(kAccessKeyTypes.begin(), kAccessKeyTypes.end(), tipo) == kAccessKeyTypes.end() ||
        !isAccessKeyWithLetters(contentOf(node))) {
        return;
    }
    findings.push_back(
        findingAt(node, message,
                  "tipo " + tipo +
                      " traz uma chave de acesso com letras, e o leiaute da GNRE recusa letras "
                      "neste campo (só aceita algarismos); informe o documento com o tipo 10 "
                      "(número da NF-e)"));
}

// Goes through the tree in document order, so findings come in the order of the text. Elements
// that isGnre turns down are not checked, but their children are still visited. The starting node
// itself is not checked, only what is below it.
void walk(const xmlNode* node, const xmlNode* message, std::vector<Finding>& findings) {
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (gnre_xml::isGnre(child)) {
            const auto name = nameOf(child);
            if (name == "CNPJ" || name == "CPF") {
                checkTaxNumber(child, message, findings);
            } else if (name == "documentoOrigem" || name == "docOrigem") {
                checkOriginDocument(child, message, findings);
            }
        }
        walk(child, message, findings);
    }
}

}  // namespace

// Adds advice to the refusals of CNPJ elements by a digits-only pattern when the value is a CNPJ
// with letters. Findings of other elements or with another wording stay as they are.
void explainAlphanumericCnpjRefusals(std::vector<Finding>& schemaFindings) {
    // Matches the Portuguese sentence that the pattern rule in validation/finding.cpp builds, so
    // the two must change together or the advice silently disappears. The optional part is the
    // phrase for the pattern, which must not contain an opening parenthesis. A message already
    // extended no longer matches, so a second run adds nothing.
    static const std::regex kDigitsOnlyRefusal(
        R"(^o valor '([^']*)' não está no formato exigido(?:: [^(]*)? \(padrão \[0-9\]\{14\}\)$)");
    for (auto& finding : schemaFindings) {
        std::smatch match;
        if (finding.element != "CNPJ" || !std::regex_match(finding.message, match, kDigitsOnlyRefusal)) {
            continue;
        }
        const std::string value = match[1].str();
        const bool letters =
            std::any_of(value.begin(), value.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        // Capital letters alone are not enough: a mistyped value that kindOf does not take for a
        // CNPJ keeps the plain schema message.
        if (letters && tax_id::kindOf(value) == tax_id::Kind::Cnpj) {
            finding.message +=
                ": é um CNPJ alfanumérico, que os esquemas usados não preveem; valide com os esquemas do "
                "leiaute "
                "2.13 ou mais novos (kestrel esquemas instalar PASTA, ou --esquemas PASTA)";
        }
    }
}

std::vector<Finding> checkRequestContent(const xmlNode* message) {
    std::vector<Finding> findings;
    // Null, a root that isGnre turns down and messages other than the two requests give an empty
    // list, not an error.
    if (message == nullptr || !gnre_xml::isGnre(message) ||
        std::find(kRequestRoots.begin(), kRequestRoots.end(), nameOf(message)) == kRequestRoots.end()) {
        return findings;
    }
    walk(message, message, findings);
    return findings;
}

}  // namespace kestrel::validation
