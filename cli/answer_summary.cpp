/*
 * Turns the XML of a service's answer into lines of Portuguese text and a refused flag.
 * summarizeAnswer parses the text, findAnswer looks for the first answer element at whatever
 * depth, and the element's name picks batchReceipt, batchResult or stateConfiguration. Each of
 * these takes its first line and code from situation, sets refused from the code, then appends the
 * details that are present. The nodes belong to the parsed document, which lives until
 * summarizeAnswer returns; text and attribute copy out of it, so the summary holds no pointer into
 * the tree.
 */
#include "answer_summary.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <memory>
#include <utility>

#include "kestrel/gnre_xml/gnre_elements.h"
#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::cli {
namespace {

using gnre_xml::child;
using gnre_xml::children;

// The first element, depth first, whose local name is one of the answers.
const xmlNode* findAnswer(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
        for (const char* name : {"TRetLote_GNRE", "TResultLote_GNRE", "TConfigUf"}) {
            if (gnre_xml::named(node, name)) {
                return node;
            }
        }
        // Children are searched before the next sibling, so the result is the first match in
        // document order. A wrapper around the answer, such as a SOAP envelope, is simply walked
        // through.
        if (const xmlNode* found = findAnswer(node->children)) {
            return found;
        }
    }
    return nullptr;
}

// A missing element and an empty one both give an empty string, and the callers leave out optional
// parts on that basis. The content includes the text of nested elements.
std::string text(const xmlNode* node) {
    if (node == nullptr) {
        return {};
    }
    xmlChar* content = xmlNodeGetContent(node);
    std::string value = content != nullptr ? reinterpret_cast<const char*>(content) : "";
    // xmlNodeGetContent returns a copy that the caller owns, so it is freed once value has its
    // own.
    xmlFree(content);
    return value;
}

std::string attribute(const xmlNode* node, const char* name) {
    xmlChar* value = node != nullptr ? xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)) : nullptr;
    std::string result = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
}

// "situação 100: Lote recebido com sucesso"; the code alone.
std::string situation(const xmlNode* element, std::string& code) {
    // The code goes out through the reference for the caller's decision, while the returned line
    // is for display. Without either child the line reads "situação ?" and code is empty.
    code = text(child(element, "codigo"));
    const std::string description = text(child(element, "descricao"));
    return "situação " + (code.empty() ? "?" : code) + (description.empty() ? "" : ": " + description);
}

AnswerSummary batchReceipt(const xmlNode* answer) {
    AnswerSummary summary;
    std::string code;
    summary.lines.push_back(situation(child(answer, "situacaoRecepcao"), code));
    // An absent code is empty, so it counts as refused too.
    summary.refused = code != "100";
    if (const xmlNode* receipt = child(answer, "recibo")) {
        std::string line = "recibo " + text(child(receipt, "numero"));
        const std::string when = text(child(receipt, "dataHoraRecibo"));
        const std::string estimate = text(child(receipt, "tempoEstimadoProc"));
        if (!when.empty()) {
            // The estimate is shown inside the date's parentheses; without a date it is dropped.
            line += " (recebido em " + when +
                    (estimate.empty() ? "" : ", processamento estimado: " + estimate + " ms") + ")";
        }
        summary.lines.push_back(line);
    }
    return summary;
}

AnswerSummary batchResult(const xmlNode* answer) {
    AnswerSummary summary;
    std::string code;
    summary.lines.push_back(situation(child(answer, "situacaoProcess"), code));
    // Refusal is whatever lies outside these four codes, including a missing one. 400 and 401 are
    // no refusal, yet they add the advice to ask again later.
    summary.refused = !(code == "400" || code == "401" || code == "402" || code == "403");
    if (code == "400" || code == "401") {
        summary.lines.push_back("o lote ainda não foi processado: consulte de novo mais tarde");
    }
    const std::string receipt = text(child(answer, "numeroRecibo"));
    if (!receipt.empty()) {
        summary.lines.push_back("recibo " + receipt);
    }
    int number = 0;
    for (const xmlNode* guide : children(child(answer, "resultado"), "guia")) {
        // Guides are numbered from 1 by their order in the answer, not by a number read from it.
        ++number;
        const std::string guideCode = text(child(guide, "situacaoGuia"));
        const auto meaning = guideSituationMeaning(guideCode);
        std::string line = "guia " + std::to_string(number) + ": UF " + text(child(guide, "ufFavorecida"));
        const std::string value = text(child(guide, "valorGNRE"));
        if (!value.empty()) {
            line += ", valor " + value;
        }
        // With code 2 the line ends in "situação 2 (recusada pela UF)"; a code without a known
        // meaning stands alone.
        line += ", situação " + guideCode + (meaning.empty() ? "" : " (" + std::string(meaning) + ")");
        summary.lines.push_back(line);
        const std::string digits = text(child(guide, "linhaDigitavel"));
        if (!digits.empty()) {
            summary.lines.push_back("    linha digitável " + digits);
        }
        const std::string pix = text(child(guide, "qrcodePayload"));
        if (!pix.empty()) {
            summary.lines.push_back("    PIX copia e cola " + pix);
        }
        for (const xmlNode* reason : children(child(guide, "motivosRejeicao"), "motivo")) {
            summary.lines.push_back("    motivo " + text(child(reason, "codigo")) + ": " +
                                    text(child(reason, "descricao")));
        }
    }
    // The portal's news (incluirNoticias) concern whoever pays: shown whole, after the guides.
    for (const xmlNode* news : children(child(child(answer, "resultado"), "noticias"), "noticia")) {
        summary.lines.push_back("notícia do portal (" + text(child(news, "dhPublicacao")) +
                                "): " + text(child(news, "titulo")));
        summary.lines.push_back("    " + text(child(news, "texto")));
    }
    return summary;
}

AnswerSummary stateConfiguration(const xmlNode* answer) {
    AnswerSummary summary;
    std::string code;
    summary.lines.push_back(situation(child(answer, "situacaoConsulta"), code));
    summary.refused = code != "450";
    const std::string uf = text(child(answer, "uf"));
    if (!uf.empty()) {
        summary.lines.push_back("UF " + uf);
    }
    for (const xmlNode* revenue : children(child(answer, "receitas"), "receita")) {
        const std::string description = attribute(revenue, "descricao");
        // Here the code and description are attributes of receita, unlike the child elements read
        // elsewhere.
        summary.lines.push_back("receita " + attribute(revenue, "codigo") +
                                (description.empty() ? "" : ": " + description));
    }
    return summary;
}

}  // namespace

std::string_view guideSituationMeaning(std::string_view code) {
    // The views point at string literals, so a returned meaning stays valid for the whole run.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kMeanings{{
        {"0", "processada"},
        {"1", "recusada pelo Portal"},
        {"2", "recusada pela UF"},
        {"3", "erro de comunicação com a UF"},
        {"4", "pendente"},
    }};
    for (const auto& [known, meaning] : kMeanings) {
        if (known == code) {
            return meaning;
        }
    }
    return {};
}

std::optional<AnswerSummary> summarizeAnswer(std::string_view text) {
    const gnre_xml::XmlDocPtr document = gnre_xml::parseUntrustedXml(text, "resposta.xml").doc;
    if (!document) {
        return std::nullopt;
    }
    const xmlNode* answer = findAnswer(xmlDocGetRootElement(document.get()));
    if (answer == nullptr) {
        return std::nullopt;
    }
    const std::string_view name = reinterpret_cast<const char*>(answer->name);
    if (name == "TRetLote_GNRE") {
        return batchReceipt(answer);
    }
    if (name == "TResultLote_GNRE") {
        return batchResult(answer);
    }
    // findAnswer returns one of three names, so TConfigUf is the one left.
    return stateConfiguration(answer);
}

}  // namespace kestrel::cli
