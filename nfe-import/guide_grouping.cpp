/*
 * Joins guides that agree in state, tax, revenue, emitter and payment date into guides covering
 * several invoices, where the user or the state's configuration permits it. StateGrouping::run
 * gathers each set of joinable guides, and place asks verdict whether to join them, splits the set
 * by the item limit and logs the type given to each invoice. It has to run after all invoices are
 * imported, because a guide's partners may come from any later invoice. The new guides build up in
 * a separate list that replaces the old one at the end.
 */
#include "guide_grouping.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "list_text.h"

namespace kestrel::nfe_import {
namespace {

constexpr const char* kSimple = "0";
constexpr const char* kSeveralDocuments = "1";

// Ties references to the party's fields so that == compares them all; the tuple is valid only
// while the party lives. A field left out here would let guides with different emitters merge and
// lose the second value.
auto fieldsOf(const GuideParty& p) {
    return std::tie(p.cnpj, p.cpf, p.ie, p.razaoSocial, p.endereco, p.municipio, p.uf, p.cep, p.telefone);
}

// Reads the first item only, which is enough here because makeGuide puts exactly one item in each
// guide. The static empty string lets the function return a reference even for a guide without
// items.
const std::string& receitaOf(const ImportedGuide& guide) {
    static const std::string none;
    return guide.itens.empty() ? none : guide.itens.front().receita;
}

// Guides that one tipo 1 guide may hold: one state, tax and revenue...
bool sameTax(const ImportedGuide& a, const ImportedGuide& b) {
    return a.ufFavorecida == b.ufFavorecida && a.tax == b.tax && receitaOf(a) == receitaOf(b);
}

// ...and the guide's own fields: the emitter and the payment date.
bool joinable(const ImportedGuide& a, const ImportedGuide& b) {
    return sameTax(a, b) && a.dataPagamento == b.dataPagamento &&
           fieldsOf(a.emitente) == fieldsOf(b.emitente);
}

// Whether the guides of a state and revenue are grouped, and why.
struct Verdict {
    bool group = false;
    Source source = Source::Default;
    std::string why;
};

std::optional<std::string> chosenType(const ImportChoices& choices, const std::string& uf,
                                      const std::string& receita) {
    const auto state = choices.byUf.find(uf);
    if (state == choices.byUf.end()) {
        return std::nullopt;
    }
    // The key for one revenue goes first: "100102.tipoGnre" beats a plain "tipoGnre" given for the
    // whole state.
    for (const auto& key : {receita + ".tipoGnre", std::string("tipoGnre")}) {
        const auto found = state->second.find(key);
        if (found != state->second.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

// Decides in order of authority: the user's choice, then the state's lists, and one guide per
// invoice when nothing is known. The text in why goes to the log as the origin of the decision, so
// each branch names the setting it relied on.
Verdict verdict(const std::string& uf, const std::string& receita, const RulesByUf& rules,
                const ImportChoices& choices) {
    if (const auto chosen = chosenType(choices, uf, receita)) {
        // A chosen value of "1" groups even where the state's lists would refuse it; any other
        // value keeps the guides apart.
        return {*chosen == kSeveralDocuments, Source::UserChoice, "--escolha " + uf + ":tipoGnre=" + *chosen};
    }
    const std::string howToGroup = "; a escolha " + uf + ":tipoGnre=1 agrupa";
    const auto state = rules.find(uf);
    if (state == rules.end()) {
        return {false, Source::Default,
                "sem configuração da UF " + uf +
                    ", não se sabe se ela aceita guias do tipo 1 (vários documentos de origem): uma guia por "
                    "NF-e" +
                    howToGroup};
    }
    // The state has a list for all its revenues and one for each revenue. If the revenue is not
    // configured, ofRevenue stays empty, which below means "not informed" and not "nothing
    // accepted".
    const auto& ofState = state->second.tiposGnreDaUF;
    std::vector<std::string> ofRevenue;
    for (const auto& r : state->second.receitas) {
        if (r.codigo == receita) {
            ofRevenue = r.tiposGnre;
        }
    }
    if (ofState.empty() && ofRevenue.empty()) {
        return {false, Source::Default,
                "a configuração da UF " + uf +
                    " não diz que tipos de guia aceita (tiposGnreDaUF, tiposGnre): uma guia por NF-e" +
                    howToGroup};
    }
    // A list that is present must contain "1", while an empty one does not object. So an empty
    // state list with a revenue list of "0" and "1" leads to grouping, and a state list of just
    // "0" refuses whatever the revenue says.
    if (!ofState.empty() && !contains(ofState, kSeveralDocuments)) {
        return {false, Source::StateRule,
                "tiposGnreDaUF " + joined(ofState) + ": a UF não aceita guias do tipo 1; uma guia por NF-e"};
    }
    if (!ofRevenue.empty() && !contains(ofRevenue, kSeveralDocuments)) {
        return {false, Source::StateRule,
                "tiposGnre " + joined(ofRevenue) + " da receita " + receita +
                    ": a UF não a aceita em guias do tipo 1; uma guia por NF-e"};
    }
    return {true, Source::StateRule,
            "a UF aceita a receita " + receita +
                " em guias do tipo 1, vários documentos de origem (tiposGnreDaUF " +
                (ofState.empty() ? std::string("não informado") : joined(ofState)) + ", tiposGnre " +
                (ofRevenue.empty() ? std::string("não informado") : joined(ofRevenue)) + ")"};
}

// The state can only lower the layout's limit: 30 gives 30, 500 gives 100, and an absent, zero or
// negative value gives 100. The result is therefore at least 1, which the splitting loop in place
// needs in order to advance.
std::size_t itemsPerGuide(const std::string& uf, const RulesByUf& rules) {
    const auto state = rules.find(uf);
    const auto most = state == rules.end() ? std::nullopt : state->second.qtdMaximas.itensPorGuia;
    return most && *most > 0 ? std::min(kMaxItemsPerGuide, static_cast<std::size_t>(*most))
                             : kMaxItemsPerGuide;
}

class StateGrouping {
public:
    StateGrouping(ImportResult& result, const RulesByUf& rules, const ImportChoices& choices)
        : result_(result), rules_(rules), choices_(choices) {}

    void run() {
        const auto& guides = result_.guides;
        std::vector<bool> taken(guides.size(), false);
        for (std::size_t i = 0; i < guides.size(); ++i) {
            if (taken[i]) {
                continue;
            }
            std::vector<const ImportedGuide*> members;
            // Starts at i itself, so members has at least one guide and place can use front(). The
            // pointers refer into result_.guides, which must not change until run ends.
            for (std::size_t j = i; j < guides.size(); ++j) {
                if (!taken[j] && joinable(guides[i], guides[j])) {
                    taken[j] = true;
                    members.push_back(&guides[j]);
                }
            }
            place(members, apart(guides[i]));
        }
        // Only now can the old guides go: members and apart have been reading them during the
        // whole loop.
        result_.guides = std::move(grouped_);
    }

private:
    // Whether other guides of the same state and tax cannot join these (another emitter or date).
    bool apart(const ImportedGuide& guide) const {
        // Searches the whole list, including guides already taken, so that every set of the same
        // tax gets the note and not just the first.
        return std::any_of(result_.guides.begin(), result_.guides.end(), [&](const ImportedGuide& other) {
            return sameTax(guide, other) && !joinable(guide, other);
        });
    }

    void place(const std::vector<const ImportedGuide*>& members, bool apart) {
        const ImportedGuide& first = *members.front();
        const Verdict decided = verdict(first.ufFavorecida, receitaOf(first), rules_, choices_);
        if (apart) {
            for (const auto* guide : members) {
                note(*guide,
                     "outras guias de " + guide->ufFavorecida +
                         " deste imposto têm outro emitente ou "
                         "outra data de pagamento e vão à parte (--vencimento hoje ou AAAA-MM-DD dá a "
                         "todas a mesma data)");
            }
        }
        // A lone guide is simple whatever the verdict, so its log line gives that reason with
        // source Default; for several guides kept apart the verdict's own source and reason are
        // logged.
        if (members.size() == 1 || !decided.group) {
            for (const auto* guide : members) {
                ImportedGuide single = *guide;
                single.tipoGnre = kSimple;
                log(single, "tipoGnre", kSimple, members.size() == 1 ? Source::Default : decided.source,
                    members.size() == 1 ? "a única guia de " + single.ufFavorecida + " para " + single.tax +
                                              (apart ? " com este emitente e esta data de pagamento" : "")
                                        : decided.why);
                logTotal(single);
                grouped_.push_back(std::move(single));
            }
            return;
        }
        const std::size_t most = itemsPerGuide(first.ufFavorecida, rules_);
        // Counts one item per guide, as the importer builds them. With 250 members and a limit of
        // 100 it makes guides of 100, 100 and 50; with 101 the last one holds a single invoice.
        for (std::size_t start = 0; start < members.size(); start += most) {
            ImportedGuide guide = *members[start];
            const std::size_t end = std::min(members.size(), start + most);
            // A guide left with one invoice (itensPorGuia 1, or the last of a split) stays simple.
            const char* tipo = end - start > 1 ? kSeveralDocuments : kSimple;
            guide.tipoGnre = tipo;
            // The copy brought the first member's item along; without clearing, the loop below
            // would add it twice.
            guide.itens.clear();
            for (std::size_t m = start; m < end; ++m) {
                guide.itens.insert(guide.itens.end(), members[m]->itens.begin(), members[m]->itens.end());
            }
            // A second pass, because invoiceNumbers() lists the whole group only once all the
            // items are in.
            for (std::size_t m = start; m < end; ++m) {
                log(*members[m], "tipoGnre", tipo, decided.source, decided.why);
                if (end - start == 1) {
                    continue;
                }
                // Each invoice's own part, so the clerk can tell what of the total each one owes.
                log(*members[m], "parte da NF-e", formatCents(members[m]->valorGNRE()), Source::Note,
                    "na guia agrupada de " + guide.ufFavorecida + " com as NF-e " + guide.invoiceNumbers() +
                        " (item " + std::to_string(m - start + 1) + " de " + std::to_string(end - start) +
                        ")");
            }
            if (members.size() > most) {
                note(guide, "a UF aceita até " + std::to_string(most) +
                                " itens por guia (qtdMaximas/itensPorGuia, ou o máximo do leiaute): as NF-e "
                                "seguem em mais de uma guia");
            }
            logTotal(guide);
            grouped_.push_back(std::move(guide));
        }
    }

    void log(const ImportedGuide& guide, const std::string& field, const std::string& value, Source source,
             const std::string& origin) {
        result_.log.push_back(
            {guide.invoiceNumbers(), guide.ufFavorecida, guide.tax, field, value, source, origin});
    }
    void note(const ImportedGuide& guide, const std::string& text) { log(guide, "", "", Source::Note, text); }
    // The one valorGNRE line of a guide as it goes into the batch.
    void logTotal(const ImportedGuide& guide) {
        log(guide, "valorGNRE", formatCents(guide.valorGNRE()), Source::Note,
            guide.itens.size() > 1 ? "soma das partes das NF-e da guia agrupada"
                                   : "soma dos valores da guia");
    }

    ImportResult& result_;
    const RulesByUf& rules_;
    const ImportChoices& choices_;
    std::vector<ImportedGuide> grouped_;
};

}  // namespace

void groupByState(ImportResult& result, const RulesByUf& rules, const ImportChoices& choices) {
    StateGrouping(result, rules, choices).run();
}

}  // namespace kestrel::nfe_import
