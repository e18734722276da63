/*
 * Builds a table of 27 states on first use and answers from it whether a guide may be paid by PIX.
 * The factory functions start from RevenueRule's defaults and set what differs; revenuesFor then
 * picks among them by the state's position in makeTable's list. The order of that list is
 * therefore data: moving a state can change its products, its poverty fund rule and its courier
 * flag. The rules hold string_views, all of string literals here, so the text outlives the table.
 */
#include "tables/uf_config_table.h"

#include <algorithm>

namespace gnre_sim {
namespace {

const std::vector<CodeAndDescription> kInvoiceDocuments{{"10", "Nota Fiscal"},
                                                        {"22", "Chave de acesso da NF-e"}};
const ExtraFieldRule kInvoiceKeyField{true, 52, 'T', 44, -1, "Chave de acesso da NF-e"};

// A revenue paid per operation: the guide names the invoice it comes from.
RevenueRule perOperation(std::string_view codigo, std::string_view descricao) {
    RevenueRule rule;
    rule.codigo = codigo;
    rule.descricao = descricao;
    rule.exigeDocumentoOrigem = 'S';
    rule.tiposDocumentoOrigem = kInvoiceDocuments;
    return rule;
}

RevenueRule substitutionPerOperation(std::vector<CodeAndDescription> produtos) {
    auto rule = perOperation("100099", "ICMS Substituição Tributária por Operação");
    // Has to be read before the next line moves produtos away, or the flag would be taken from an
    // emptied vector.
    rule.exigeProduto = produtos.empty() ? 'N' : 'S';
    rule.produtos = std::move(produtos);
    rule.exigeContribuinteDestinatario = 'S';
    rule.camposAdicionais = {kInvoiceKeyField};
    return rule;
}

RevenueRule finalConsumerPerOperation() {
    auto rule = perOperation("100102", "ICMS Consumidor Final Não Contribuinte Outra UF por Operação");
    // Replaces the list perOperation filled in: type 24 is taken here instead of 22.
    rule.tiposDocumentoOrigem = {{"10", "Nota Fiscal"}, {"24", "Chave de acesso da NF-e (consumidor final)"}};
    rule.exigeContribuinteDestinatario = 'S';
    // For this flag 'S' means optional; the 'O' of the poverty fund rule below is the value that
    // requires it.
    rule.exigeValorFecp = 'S';
    return rule;
}

RevenueRule povertyFundPerOperation() {
    auto rule = perOperation("100129", "ICMS Fundo de Pobreza por Operação");
    rule.exigeValorFecp = 'O';
    return rule;
}

RevenueRule substitutionByPeriod(bool courier) {
    RevenueRule rule;
    rule.codigo = "100048";
    rule.descricao = "ICMS Substituição Tributária por Apuração";
    rule.courier = courier;
    rule.aceitaPgPix = !courier;  // a courier's guide is paid at the counter
    rule.exigeDetalhamentoReceita = 'S';
    rule.detalhamentos = {{"000001", "Apuração mensal do contribuinte inscrito"}};
    rule.exigePeriodoReferencia = 'S';
    rule.periodosApuracao = {{"0", "Mensal"}};
    rule.exigeParcela = 'S';
    rule.valorExigido = "T";
    rule.exigeConvenio = 'S';
    rule.camposAdicionais = {{false, 7, 'N', 15, 2, "Base de cálculo"}};
    return rule;
}

// Every state gets the revenues most guides use; the mix varies so that hosts meet
// each kind of rule (products, periods, FECP, courier) somewhere.
std::vector<RevenueRule> revenuesFor(std::string_view uf, std::size_t index) {
    // For example, AL (index 1) gets no products, no poverty fund and a courier rule by period; BA
    // (4) gets the fund but no products or period; PE (15) gets products and just the two rules
    // common to all.
    const std::vector<CodeAndDescription> vehicleParts{{"33", "Autopeças"}, {"89", "Bebidas alcoólicas"}};
    std::vector<RevenueRule> receitas{
        substitutionPerOperation(index % 3 == 0 ? vehicleParts : std::vector<CodeAndDescription>{}),
        finalConsumerPerOperation()};
    if (index % 2 == 0) {
        receitas.push_back(povertyFundPerOperation());
    }
    if (uf != "BA" && uf != "PE") {
        // An index leaving 1 when divided by four is odd, so a courier state never has the poverty
        // fund rule.
        receitas.push_back(substitutionByPeriod(index % 4 == 1));
    }
    return receitas;
}

// States that ask for the emitter's address (manual 2.17's enderecoObr): SP of every
// emitter paying as a person, MG of every emitter. The others do not say.
std::optional<AddressRequirement> addressRequirementFor(std::string_view uf) {
    if (uf == "SP") {
        return AddressRequirement{'S', 'N'};
    }
    if (uf == "MG") {
        return AddressRequirement{'S', 'S'};
    }
    return std::nullopt;
}

std::vector<StateRules> makeTable() {
    std::vector<StateRules> table;
    std::size_t index = 0;
    for (const auto uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"}) {
        table.push_back({uf, revenuesFor(uf, index++), addressRequirementFor(uf)});
    }
    return table;
}

}  // namespace

bool acceptsPix(const std::vector<StateRules>& table, std::string_view uf,
                const std::vector<std::string>& receitas) {
    const auto state =
        std::find_if(table.begin(), table.end(), [&](const StateRules& s) { return s.uf == uf; });
    // The empty list has to be turned away here, because std::all_of is true for an empty range.
    if (state == table.end() || receitas.empty()) {
        return false;
    }
    // One revenue that refuses PIX, or that the state lacks, refuses it for the whole guide: in AL
    // 100099 alone passes, but together with 100048 it does not, as that rule is a courier's
    // there.
    return std::all_of(receitas.begin(), receitas.end(), [&](const std::string& codigo) {
        return std::any_of(state->receitas.begin(), state->receitas.end(), [&](const RevenueRule& rule) {
            return rule.codigo == codigo && rule.aceitaPgPix;
        });
    });
}

const std::vector<StateRules>& builtInStateRules() {
    // Built once, at the first call, even with several threads; the reference stays valid until
    // the program ends.
    static const std::vector<StateRules> table = makeTable();
    return table;
}

}  // namespace gnre_sim
