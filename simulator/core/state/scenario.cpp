/*
 * Reads a test scenario from XML and tells which simulated outcome applies to a batch or to one of
 * its guides. parseScenario has readEntry file each child of the root into a Scenario, and the
 * first mistake throws a ScenarioError, so no half-read scenario comes back. The remaining
 * functions only read that Scenario and the sent XML. emitenteCnpjs supplies the issuer numbers
 * that receptionOutcome and resultFails compare with the rules, normalized like the rules' own
 * numbers so that a mask does not prevent a match.
 */
#include "state/scenario.h"

#include <kestrel/tax_id.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>

#include "tables/guide_amount.h"
#include "xml/xml_document.h"

namespace gnre_sim {
namespace {

constexpr std::string_view kRoot = "cenario";

std::string attributeOf(const xmlNode* node, const char* name) {
    // xmlGetProp returns an allocated copy that has to be released with xmlFree, so the text is
    // copied into a string first. A missing attribute and an empty one both come back as empty
    // text.
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool isDigits(std::string_view text, std::size_t size) {
    return text.size() == size &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string lineOf(const xmlNode* node) {
    return "linha " + std::to_string(xmlGetLineNo(node));
}

// Either CNPJ form, with or without its mask. The check digits are not judged: a scenario may
// well be about a batch with a mistyped number.
std::string requiredCnpj(const xmlNode* node) {
    // The text as written is kept for the error message; what is returned, and later compared, is
    // the normalized form.
    const auto written = attributeOf(node, "cnpj");
    auto cnpj = kestrel::tax_id::normalize(written);
    if (kestrel::tax_id::kindOf(cnpj) != kestrel::tax_id::Kind::Cnpj) {
        throw ScenarioError(lineOf(node) + ": cnpj='" + written +
                            "' não é um CNPJ (14 caracteres: 12 letras ou algarismos e 2 dígitos)");
    }
    return cnpj;
}

// Returns the codigo attribute if it is in the list, and otherwise throws with the line number and
// the accepted codes. A missing codigo counts as empty and is refused as well.
std::string codeAmong(const xmlNode* node, std::initializer_list<std::string_view> allowed) {
    auto code = attributeOf(node, "codigo");
    if (std::find(allowed.begin(), allowed.end(), code) == allowed.end()) {
        std::string list;
        for (const auto& one : allowed) {
            list += (list.empty() ? "" : ", ") + std::string(one);
        }
        throw ScenarioError(lineOf(node) + ": codigo='" + code + "' não é um de " + list);
    }
    return code;
}

GuideOutcome readGuide(const xmlNode* node) {
    GuideOutcome outcome;
    // These three are conditions and may be left out: matches() takes an empty one as fitting any
    // guide.
    outcome.uf = attributeOf(node, "uf");
    outcome.receita = attributeOf(node, "receita");
    outcome.valor = attributeOf(node, "valor");
    const auto situacao = attributeOf(node, "situacao");
    // The length is tested first, so situacao[0] is read only when there is exactly one character.
    // The digit then becomes a number by subtracting '0': '3' gives 3.
    if (situacao.size() != 1 || situacao[0] < '1' || situacao[0] > '4') {
        throw ScenarioError(lineOf(node) + ": situacao='" + situacao + "' não é 1, 2, 3 ou 4");
    }
    outcome.situacao = situacao[0] - '0';
    for (const xmlNode* motivo : childElements(node)) {
        if (localNameOf(motivo) != "motivo") {
            throw ScenarioError(lineOf(motivo) + ": em <guia> só cabe <motivo>");
        }
        const auto codigo = attributeOf(motivo, "codigo");
        if (!isDigits(codigo, 3)) {
            throw ScenarioError(lineOf(motivo) + ": o codigo do motivo tem 3 dígitos");
        }
        outcome.motivos.push_back({codigo, directText(motivo), attributeOf(motivo, "campo")});
    }
    if (outcome.motivos.empty()) {
        throw ScenarioError(lineOf(node) + ": a guia recusada precisa de ao menos um <motivo>");
    }
    return outcome;
}

// Rules for recepcao, resultado and guia add up in the order written, while a repeated
// processamento or conferirCertificado replaces the earlier one. An unknown element is an error,
// so a misspelt name does not pass unnoticed.
void readEntry(Scenario& scenario, const xmlNode* node) {
    const auto name = localNameOf(node);
    if (name == "processamento") {
        const auto seconds = attributeOf(node, "segundos");
        // Empty text needs its own test, since isDigits accepts it when the expected size is 0.
        // The limit of 5 digits keeps the value within 99999, which stoi can take.
        if (seconds.empty() || seconds.size() > 5 || !isDigits(seconds, seconds.size())) {
            throw ScenarioError(lineOf(node) + ": segundos='" + seconds + "' não é um número de 0 a 99999");
        }
        scenario.processingTime = std::chrono::seconds(std::stoi(seconds));
    } else if (name == "conferirCertificado") {
        // Here the code may be left out and then is "101"; a code that is given must still be in
        // the list.
        scenario.certificateCheckCode =
            attributeOf(node, "codigo").empty() ? "101" : codeAmong(node, {"101", "102", "154"});
    } else if (name == "recepcao") {
        scenario.receptions.push_back({requiredCnpj(node), codeAmong(node, {"101", "102", "154"})});
    } else if (name == "resultado") {
        scenario.results.push_back({requiredCnpj(node), codeAmong(node, {"404"})});
    } else if (name == "guia") {
        scenario.guides.push_back(readGuide(node));
    } else if (name == "guiaErro") {
        // The presence of the element is the whole setting; its attributes are not read.
        scenario.receiptCountsRefusedGuides = true;
    } else {
        throw ScenarioError(lineOf(node) + ": elemento <" + std::string(name) +
                            "> desconhecido (use processamento, conferirCertificado, recepcao, resultado, "
                            "guia ou guiaErro)");
    }
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Gives an empty list when the guide has no itensGNRE, so callers can loop without a null check.
std::vector<const XmlElement*> itemsOf(const XmlElement& guide) {
    const auto* items = guide.child("itensGNRE");
    return items ? items->childrenNamed("item") : std::vector<const XmlElement*>{};
}

// A receita may stand on the guide itself or on its items; one item that has it is enough.
bool matchesReceita(const XmlElement& guide, const std::string& receita) {
    if (guide.childText("c02_receita") == receita) {
        return true;
    }
    const auto items = itemsOf(guide);
    return std::any_of(items.begin(), items.end(),
                       [&](const XmlElement* item) { return item->childText("receita") == receita; });
}

bool matchesValor(const XmlElement& guide, const std::string& valor) {
    // Amounts are compared as text, so the scenario has to write the total exactly as formatAmount
    // does.
    if (formatAmount(guideAmountCents(guide)) == valor) {
        return true;
    }
    for (const auto* item : itemsOf(guide)) {
        // Item amounts are compared with the text as sent: "10.0" does not match "10.00".
        for (const auto* amount : item->childrenNamed("valor")) {
            if (amount->text == valor) {
                return true;
            }
        }
    }
    return false;
}

bool matches(const GuideOutcome& outcome, const XmlElement& guide) {
    // The state may be in either of two elements. c01_UfFavorecida is used whenever it is present,
    // even if empty, and ufFavorecida only without it.
    const auto uf = guide.child("c01_UfFavorecida") ? guide.childText("c01_UfFavorecida")
                                                    : guide.childText("ufFavorecida");
    // All conditions that are given must hold together. A guia with none of them matches every
    // guide, so it hides any guia written after it.
    return (outcome.uf.empty() || outcome.uf == uf) &&
           (outcome.receita.empty() || matchesReceita(guide, outcome.receita)) &&
           (outcome.valor.empty() || matchesValor(guide, outcome.valor));
}

}  // namespace

Scenario parseScenario(std::string_view xmlText) {
    const auto parsed = parseUntrustedXml(xmlText);
    if (!parsed.doc) {
        throw ScenarioError("XML mal formado: " + parsed.error);
    }
    const xmlNode* root = xmlDocGetRootElement(parsed.doc.get());
    // The namespace must be empty too, so a cenario element with an xmlns of its own is refused.
    if (localNameOf(root) != kRoot || !namespaceOf(root).empty()) {
        throw ScenarioError("a raiz do cenário é <cenario>, sem namespace");
    }
    Scenario scenario;
    for (const xmlNode* node : childElements(root)) {
        readEntry(scenario, node);
    }
    return scenario;
}

std::vector<std::string> emitenteCnpjs(const XmlElement& lote) {
    std::vector<std::string> cnpjs;
    const auto* guias = lote.child("guias");
    // A batch without guias yields an empty list, so the loop does not run and no number is
    // returned.
    for (const auto* guide : guias ? guias->childrenNamed("TDadosGNRE") : std::vector<const XmlElement*>{}) {
        std::string cnpj;
        // The issuer is in one of two places depending on the guide's layout. If
        // contribuinteEmitente exists, the other element is not consulted, even when no CNPJ is
        // found.
        if (const auto* emitente = guide->child("contribuinteEmitente")) {
            const auto* id = emitente->child("identificacao");
            cnpj = id ? id->childText("CNPJ") : std::string();
        } else if (const auto* id = guide->child("c03_idContribuinteEmitente")) {
            cnpj = id->childText("CNPJ");
        }
        cnpj = kestrel::tax_id::normalize(cnpj);  // as the scenario's and the certificate's are
        // Guides without a CNPJ are left out and each number is kept once, in order of first
        // appearance.
        if (!cnpj.empty() && !contains(cnpjs, cnpj)) {
            cnpjs.push_back(cnpj);
        }
    }
    return cnpjs;
}

std::optional<CnpjOutcome> receptionOutcome(const Scenario& scenario, const std::string& certificateCnpj,
                                            const std::vector<std::string>& emitentes) {
    // Rules for the certificate's own number come before those for the issuers: a match here wins
    // even if an earlier rule names an issuer in the batch.
    for (const auto& rule : scenario.receptions) {
        if (rule.cnpj == certificateCnpj) {
            return rule;
        }
    }
    for (const auto& rule : scenario.receptions) {
        if (contains(emitentes, rule.cnpj)) {
            return rule;
        }
    }
    if (!scenario.certificateCheckCode.empty()) {
        // One issuer that differs from the certificate is enough: certificate A with issuers A and
        // B gets the code. all_of is true for an empty list, so a batch without issuer numbers is
        // stopped here only when the certificate has no number.
        const bool allTheCertificates =
            std::all_of(emitentes.begin(), emitentes.end(),
                        [&](const std::string& cnpj) { return cnpj == certificateCnpj; });
        if (certificateCnpj.empty() || !allTheCertificates) {
            return CnpjOutcome{certificateCnpj, scenario.certificateCheckCode};
        }
    }
    return std::nullopt;
}

// One issuer named by a resultado rule is enough for the whole batch. The rule's code is not
// returned, only whether one applies.
bool resultFails(const Scenario& scenario, const std::vector<std::string>& emitentes) {
    return std::any_of(scenario.results.begin(), scenario.results.end(),
                       [&](const CnpjOutcome& rule) { return contains(emitentes, rule.cnpj); });
}

int refusedGuideCount(const Scenario& scenario, const XmlElement& lote) {
    const auto* guias = lote.child("guias");
    const auto guides = guias ? guias->childrenNamed("TDadosGNRE") : std::vector<const XmlElement*>{};
    return static_cast<int>(std::count_if(guides.begin(), guides.end(), [&](const XmlElement* guide) {
        // Counting through guideOutcome keeps the total in step with the outcome found for each
        // single guide.
        return guideOutcome(scenario, *guide) != nullptr;
    }));
}

// The first matching guia wins, so narrow rules belong before wide ones. The pointer leads into
// scenario.guides and holds only while the scenario lives and that list is unchanged; null means
// that no rule matches.
const GuideOutcome* guideOutcome(const Scenario& scenario, const XmlElement& sentGuide) {
    for (const auto& outcome : scenario.guides) {
        if (matches(outcome, sentGuide)) {
            return &outcome;
        }
    }
    return nullptr;
}

}  // namespace gnre_sim
