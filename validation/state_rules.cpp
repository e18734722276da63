/*
 * Checks tax guides against the rules of the state each one favours, and collects every problem
 * found instead of stopping at the first. checkStateRules takes the guides in order: it leaves a
 * note for a guide it can't check and hands the others to a GuideCheck, which tests the guide as a
 * whole and then its items. The limits on the whole batch are tested last. All of these append to
 * one findings vector, whose final flag is true for a broken rule and false for a note.
 * describeRuleFinding turns one finding into a line of text.
 */
#include "kestrel/validation/state_rules.h"

#include <algorithm>
#include <cctype>

namespace kestrel::validation {
namespace {

// Only the exact text "S" makes a field mandatory; an empty flag or any other letter leaves it
// optional.
bool required(const std::string& flag) {
    return flag == "S";
}

bool contains(const std::vector<std::string>& values, const std::string& value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The separator goes in only once the text has content, so {"1", "2"} gives "1, 2" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (const auto& value : values) {
        text += (text.empty() ? "" : ", ") + value;
    }
    return text;
}

// The empty test is needed because all_of is true for an empty range. The lambda takes unsigned
// char because isdigit is undefined for negative char values.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Accepts ten characters in the shape 2024-07-15, with the month from 1 to 12 and the day from 1
// to 31.
bool isDate(const std::string& text) {
    // The length is tested first, so the fixed positions 4 and 7 and the substrings below are
    // within the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    const auto year = text.substr(0, 4);
    const auto month = text.substr(5, 2);
    const auto day = text.substr(8, 2);
    if (!allDigits(year) || !allDigits(month) || !allDigits(day)) {
        return false;
    }
    // Both parts are known to be two digits here, so stoi can neither throw nor overflow.
    const int m = std::stoi(month);
    const int d = std::stoi(day);
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// A number with at most `decimals` digits after a dot and `size` digits in all.
std::optional<std::string> numberProblem(const std::string& value, const AdditionalField& field) {
    // Without a dot, find returns npos and substr(0, npos) takes the whole text. With several dots
    // the first one splits: "1.2.3" leaves "2.3" as the fraction, which then fails the digit test.
    // A sign, ".5" and "12." fail too, since each side of a dot needs at least one digit.
    const auto dot = value.find('.');
    const std::string whole = value.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : value.substr(dot + 1);
    if (!allDigits(whole) || (dot != std::string::npos && !allDigits(fraction))) {
        return "deve ser um número (dígitos e ponto decimal), não '" + value + "'";
    }
    // A field that sets no casasDecimais takes whole numbers only, so "10.5" is refused for it.
    const int decimals = field.casasDecimais.value_or(0);
    if (static_cast<int>(fraction.size()) > decimals) {
        return "aceita " + std::to_string(decimals) + " casas decimais; '" + value + "' tem " +
               std::to_string(fraction.size());
    }
    // The dot isn't counted, but leading zeros are: "123.45" has five digits and fits a tamanho of
    // 5.
    if (field.tamanho && static_cast<int>(whole.size() + fraction.size()) > *field.tamanho) {
        return "aceita até " + std::to_string(*field.tamanho) + " dígitos; '" + value + "' tem " +
               std::to_string(whole.size() + fraction.size());
    }
    return std::nullopt;
}

// Checks one guide against one state's rules. It keeps references to the guide, the rules and the
// findings, so all three must outlive it.
class GuideCheck {
public:
    GuideCheck(const Guide& guide, const StateRules& rules, std::vector<RuleFinding>& findings)
        : guide_(guide), rules_(rules), findings_(findings) {}

    // item_ must be set before checkItem, because add copies it into each finding. Items are
    // numbered from 1, which leaves 0 to mean the guide as a whole.
    void run() {
        checkGuide();
        for (std::size_t index = 0; index < guide_.items.size(); ++index) {
            item_ = static_cast<int>(index) + 1;
            checkItem(guide_.items[index]);
        }
    }

private:
    // Item 0 and an empty receita mark the finding as one about the guide, and describeRuleFinding
    // then leaves both out of its text.
    void addForGuide(std::string field, std::string rule, std::string message) {
        findings_.push_back({guide_.number, 0, guide_.line, guide_.ufFavorecida, "", std::move(field),
                             std::move(rule), std::move(message), true});
    }

    // What the state asks of the guide as a whole: its kind, its number of items, the
    // emitter's address.
    void checkGuide() {
        // An empty list of kinds means the state sets no restriction, and a guide that gives no
        // tipoGnre isn't tested here.
        const auto& kinds = rules_.tiposGnreDaUF;
        if (guide_.tipoGnre && !kinds.empty() && !contains(kinds, *guide_.tipoGnre)) {
            addForGuide(
                "tipoGnre", "tiposGnreDaUF",
                "a UF não aceita guias do tipo '" + *guide_.tipoGnre + "' (aceitos: " + joined(kinds) + ")");
        }
        // The limit is inclusive and optional: with a limit of 100, a guide of 100 items passes
        // and one of 101 is reported.
        const auto most = rules_.qtdMaximas.itensPorGuia;
        if (most && static_cast<int>(guide_.items.size()) > *most) {
            addForGuide("itensGNRE", "qtdMaximas/itensPorGuia",
                        "a guia tem " + std::to_string(guide_.items.size()) + " itens; a UF aceita até " +
                            std::to_string(*most) + " por guia");
        }
        checkAddress();
    }

    void checkAddress() {
        if (!rules_.enderecoObr) {
            return;
        }
        const auto& emitter = guide_.emitente;
        // The state can demand the address separately for emitters identified by CPF and by CNPJ,
        // so the emitter's own kind of identification decides which flag counts.
        const bool asked = (emitter.byCpf && rules_.enderecoObr->emitCpf) ||
                           (emitter.byCnpj && rules_.enderecoObr->emitCnpj);
        if (!asked) {
            return;
        }
        const std::string rule = emitter.byCpf ? "enderecoObr/emitCpf" : "enderecoObr/emitCnpj";
        const std::string who = emitter.byCpf ? "identificado por CPF" : "identificado por CNPJ";
        const std::pair<bool, const char*> parts[] = {
            {emitter.hasEndereco, "contribuinteEmitente/endereco"},
            {emitter.hasMunicipio, "contribuinteEmitente/municipio"},
            {emitter.hasUf, "contribuinteEmitente/uf"}};
        // Each missing part gets its own finding, so an emitter with none of the three yields
        // three.
        for (const auto& [present, field] : parts) {
            if (!present) {
                addForGuide(field, rule,
                            "a UF exige o endereço do emitente " + who + " e este campo não foi informado");
            }
        }
    }

    void add(const GuideItem& item, std::string receita, std::string field, std::string rule,
             std::string message) {
        findings_.push_back({guide_.number, item_, item.line ? item.line : guide_.line, guide_.ufFavorecida,
                             std::move(receita), std::move(field), std::move(rule), std::move(message),
                             true});
    }

    // Callers work out whether the field is present; this method only weighs that against the
    // flag. Passing a literal "S" makes the field mandatory without a flag of its own.
    void requirePresent(const GuideItem& item, const RevenueRules& revenue, const std::string& flag,
                        bool present, const std::string& field, const std::string& rule) {
        if (required(flag) && !present) {
            add(item, revenue.codigo, field, rule, "a UF exige este campo e ele não foi informado");
        }
    }

    // Says nothing about a missing value, which is left to requirePresent, so calling both for one
    // field never reports it twice. The list applies even when the field is optional, and an empty
    // list accepts any value.
    void requireListed(const GuideItem& item, const RevenueRules& revenue,
                       const std::optional<std::string>& value, const std::vector<std::string>& accepted,
                       const std::string& field, const std::string& rule) {
        if (value && !accepted.empty() && !contains(accepted, *value)) {
            add(item, revenue.codigo, field, rule,
                "o valor '" + *value +
                    "' não é aceito pela UF para esta receita (aceitos: " + joined(accepted) + ")");
        }
    }

    void checkItem(const GuideItem& item) {
        const auto revenue = std::find_if(rules_.receitas.begin(), rules_.receitas.end(),
                                          [&](const RevenueRules& r) { return r.codigo == item.receita; });
        // Every later check reads the rules of this receita, so an unknown code gets one finding
        // and the rest of the item is skipped.
        if (revenue == rules_.receitas.end()) {
            add(item, item.receita, "receita", "receitas",
                "a receita '" + item.receita + "' não está entre as receitas habilitadas pela UF " +
                    rules_.uf);
            return;
        }
        const RevenueRules& r = *revenue;
        // This is narrower than the test in checkGuide: a kind the state accepts in general may
        // still be refused for one receita, so the guide's kind is compared again for each item.
        if (guide_.tipoGnre && !r.tiposGnre.empty() && !contains(r.tiposGnre, *guide_.tipoGnre)) {
            add(item, r.codigo, "tipoGnre", "tiposGnre",
                "a UF não aceita esta receita em guias do tipo '" + *guide_.tipoGnre +
                    "' (aceitos: " + joined(r.tiposGnre) + ")");
        }
        // The emitter belongs to the guide but the demand comes from the receita, so a guide with
        // three such items gets three findings.
        if (required(r.exigeContribuinteEmitente) && !guide_.hasContribuinteEmitente) {
            add(item, r.codigo, "contribuinteEmitente", "exigeContribuinteEmitente",
                "a UF exige os dados do emitente e eles não foram informados");
        }
        requirePresent(item, r, r.exigeDetalhamentoReceita, item.detalhamentoReceita.has_value(),
                       "detalhamentoReceita", "exigeDetalhamentoReceita");
        requireListed(item, r, item.detalhamentoReceita, r.detalhamentos, "detalhamentoReceita",
                      "detalhamentosReceita");
        requirePresent(item, r, r.exigeProduto, item.produto.has_value(), "produto", "exigeProduto");
        requireListed(item, r, item.produto, r.produtos, "produto", "produtos");
        requirePresent(item, r, r.exigePeriodoReferencia, item.hasReferencia, "referencia",
                       "exigePeriodoReferencia");
        // Month and year are asked for only when the reference itself is there; a missing
        // reference therefore gives one finding, not three. The flag has just been tested, hence
        // the literal "S".
        if (required(r.exigePeriodoReferencia) && item.hasReferencia) {
            requirePresent(item, r, "S", item.mes.has_value(), "referencia/mes", "exigePeriodoReferencia");
            requirePresent(item, r, "S", item.ano.has_value(), "referencia/ano", "exigePeriodoReferencia");
        }
        requirePresent(item, r, r.exigePeriodoApuracao, item.periodo.has_value(), "referencia/periodo",
                       "exigePeriodoApuracao");
        requireListed(item, r, item.periodo, r.periodosApuracao, "referencia/periodo", "periodosApuracao");
        requirePresent(item, r, r.exigeParcela, item.parcela.has_value(), "referencia/parcela",
                       "exigeParcela");
        requirePresent(item, r, r.exigeDocumentoOrigem, item.documentoOrigemTipo.has_value(),
                       "documentoOrigem", "exigeDocumentoOrigem");
        requireListed(item, r, item.documentoOrigemTipo, r.tiposDocumentoOrigem, "documentoOrigem/@tipo",
                      "tiposDocumentosOrigem");
        requirePresent(item, r, r.exigeContribuinteDestinatario, item.hasContribuinteDestinatario,
                       "contribuinteDestinatario", "exigeContribuinteDestinatario");
        requirePresent(item, r, r.exigeDataVencimento, item.dataVencimento.has_value(), "dataVencimento",
                       "exigeDataVencimento");
        // The format is tested only where the receita demands the date, and only when one was
        // given, since its absence has been reported just above.
        if (required(r.exigeDataVencimento) && item.dataVencimento && !isDate(*item.dataVencimento)) {
            add(item, r.codigo, "dataVencimento", "exigeDataVencimento",
                "'" + *item.dataVencimento + "' não é uma data AAAA-MM-DD");
        }
        // The payment date is read from the guide, not the item, so its absence is reported again
        // for each item whose receita demands it.
        if (required(r.exigeDataPagamento) && !guide_.dataPagamento) {
            add(item, r.codigo, "dataPagamento", "exigeDataPagamento",
                "a UF exige este campo e ele não foi informado");
        }
        requirePresent(item, r, r.exigeConvenio, item.convenio.has_value(), "convenio", "exigeConvenio");
        checkValues(item, r);
        checkAdditionalFields(item, r);
    }

    // "P" demands a value of type 11, "T" one of type 21, and "A" both, so an item with neither
    // type gets two findings under "A". Any other setting demands nothing. Only the presence of
    // the types is tested, not the amounts.
    void checkValues(const GuideItem& item, const RevenueRules& r) {
        const bool principal = contains(item.valorTipos, "11");
        const bool total = contains(item.valorTipos, "21");
        if ((r.valorExigido == "P" || r.valorExigido == "A") && !principal) {
            add(item, r.codigo, "valor", "valorExigido",
                "a UF exige o valor principal do ICMS (valor tipo=\"11\") e ele não foi informado");
        }
        if ((r.valorExigido == "T" || r.valorExigido == "A") && !total) {
            add(item, r.codigo, "valor", "valorExigido",
                "a UF exige o valor total do ICMS (valor tipo=\"21\") e ele não foi informado");
        }
    }

    // Compares in both directions: first the fields the receita defines against those given, then
    // those given against the ones defined. Both passes are skipped unless the receita's flag is
    // "S".
    void checkAdditionalFields(const GuideItem& item, const RevenueRules& r) {
        if (!required(r.exigeCamposAdicionais)) {
            return;
        }
        for (const auto& field : r.camposAdicionais) {
            const auto given = std::find_if(item.camposExtras.begin(), item.camposExtras.end(),
                                            [&](const auto& extra) { return extra.first == field.codigo; });
            const std::string name = "camposExtras/campoExtra[codigo=" + field.codigo + "]";
            if (given == item.camposExtras.end()) {
                // A field that isn't obrigatorio may be left out without a finding; there is no
                // value to test either way, so the loop moves on.
                if (field.obrigatorio) {
                    add(item, r.codigo, name, "camposAdicionais",
                        "a UF exige o campo adicional " + field.codigo + " (" + field.titulo +
                            ") e ele não foi informado");
                }
                continue;
            }
            const std::string& value = given->second;
            std::optional<std::string> problem;
            // "N" checks digits and decimals and "D" checks the date, which ignores tamanho. Any
            // other type is treated as text, limited only by its length when tamanho is set.
            if (field.tipo == "N") {
                problem = numberProblem(value, field);
            } else if (field.tipo == "D") {
                // The second branch names the optional type because nullopt and a plain string
                // have no common type for the conditional operator.
                problem = isDate(value)
                              ? std::nullopt
                              : std::optional<std::string>("'" + value + "' não é uma data AAAA-MM-DD");
            } else if (field.tamanho && static_cast<int>(value.size()) > *field.tamanho) {
                problem = "aceita até " + std::to_string(*field.tamanho) + " caracteres; '" + value +
                          "' tem " + std::to_string(value.size());
            }
            // The tests above yield only the end of the sentence; the field's code and title are
            // put in front here, once for all types.
            if (problem) {
                add(item, r.codigo, name, "camposAdicionais",
                    "campo adicional " + field.codigo + " (" + field.titulo + "): " + *problem);
            }
        }
        for (const auto& extra : item.camposExtras) {
            // A plain reference: clang before 16 cannot capture a structured binding in a lambda.
            const std::string& codigo = extra.first;
            const bool known =
                std::any_of(r.camposAdicionais.begin(), r.camposAdicionais.end(),
                            [&](const AdditionalField& field) { return field.codigo == codigo; });
            if (!known) {
                add(item, r.codigo, "camposExtras/campoExtra[codigo=" + codigo + "]", "camposAdicionais",
                    "a UF não prevê o campo adicional " + codigo + " para esta receita");
            }
        }
    }

    const Guide& guide_;
    const StateRules& rules_;
    std::vector<RuleFinding>& findings_;
    // Number of the item being checked, counted from 1; run sets it and add reads it.
    int item_ = 0;
};

// The limits of qtdMaximas that concern the batch as a whole: each state that has guides in
// it may hold the batch to its own limits, so every such state's limits are checked.
void checkBatchLimits(const std::vector<Guide>& guides, const std::map<std::string, StateRules>& rulesByUf,
                      std::vector<RuleFinding>& findings) {
    // The total covers every guide in the batch, including those of other states and those that
    // checkStateRules only left a note for.
    std::size_t items = 0;
    for (const auto& guide : guides) {
        items += guide.items.size();
    }
    // States already handled, so that one with several guides in the batch reports an exceeded
    // limit once.
    std::vector<std::string> seen;
    for (const auto& guide : guides) {
        const auto rules = rulesByUf.find(guide.ufFavorecida);
        if (rules == rulesByUf.end() || contains(seen, guide.ufFavorecida)) {
            continue;
        }
        seen.push_back(guide.ufFavorecida);
        const auto& limits = rules->second.qtdMaximas;
        // An absent limit is never exceeded. The zeros for guide, item and line make
        // describeRuleFinding speak of the "lote" instead of a guide.
        const auto over = [&](const std::optional<int>& most, std::size_t count, const char* rule,
                              const std::string& what) {
            if (most && static_cast<int>(count) > *most) {
                findings.push_back({0, 0, 0, guide.ufFavorecida, "", "", rule,
                                    "o lote tem " + std::to_string(count) + " " + what + "; a UF " +
                                        guide.ufFavorecida + " aceita até " + std::to_string(*most) +
                                        " por lote",
                                    true});
            }
        };
        over(limits.guiasPorLote, guides.size(), "qtdMaximas/guiasPorLote", "guias");
        over(limits.itensPorLote, items, "qtdMaximas/itensPorLote", "itens");
    }
}

}  // namespace

std::string describeRuleFinding(const RuleFinding& finding) {
    std::string text = finding.guide > 0 ? "guia " + std::to_string(finding.guide) : std::string("lote");
    std::string context = finding.uf;
    if (!finding.receita.empty()) {
        // The explicit std::string is needed because two character pointers can't be joined with
        // +.
        context += (context.empty() ? "" : ", ") + std::string("receita ") + finding.receita;
    }
    if (!context.empty()) {
        text += " (" + context + ")";
    }
    if (finding.item > 0) {
        text += ", item " + std::to_string(finding.item);
    }
    if (finding.line > 0) {
        text += ", linha " + std::to_string(finding.line);
    }
    if (!finding.field.empty()) {
        text += ", campo " + finding.field;
    }
    if (!finding.rule.empty()) {
        text += " [" + finding.rule + "]";
    }
    return text + ": " + finding.message;
}

// Findings come out in the order of the guides, with those about the batch at the end. The rules
// are looked up by each guide's ufFavorecida.
std::vector<RuleFinding> checkStateRules(const std::vector<Guide>& guides,
                                         const std::map<std::string, StateRules>& rulesByUf) {
    std::vector<RuleFinding> findings;
    for (const auto& guide : guides) {
        // The final false sets this apart from a broken rule: it says the guide was not checked.
        // Only the message is filled in later.
        RuleFinding note{guide.number, 0, guide.line, guide.ufFavorecida, "", "", "", "", false};
        // The layout is tested before the rules are looked up, so a guide of another layout gets
        // this note alone, even if its state has no rules either. An empty versao is shown as
        // 1.00.
        if (guide.versao != "2.00") {
            note.message = "guia de layout " + (guide.versao.empty() ? std::string("1.00") : guide.versao) +
                           " não verificada pelas regras da UF (só o layout 2.00)";
            findings.push_back(note);
            continue;
        }
        const auto rules = rulesByUf.find(guide.ufFavorecida);
        if (rules == rulesByUf.end()) {
            note.message = "sem configuração da UF " + guide.ufFavorecida +
                           "; guia não verificada (informe a " + "configuração com --config-uf)";
            findings.push_back(note);
            continue;
        }
        // A new object for each guide, so the item number never carries over from the one before.
        GuideCheck(guide, rules->second, findings).run();
    }
    // Runs even when guides were skipped above, since they still count towards the size of the
    // batch.
    checkBatchLimits(guides, rulesByUf, findings);
    return findings;
}

}  // namespace kestrel::validation
