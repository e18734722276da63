/*
 * Builds a table of five states, BA, MG, PE, RJ and SP, and hands it out as one shared constant
 * object. Factory functions make the revenue rules and take as parameters just what varies between
 * states: the products of the substitution per operation and the courier flag of the one by
 * period. Which state gets which rule is written out in makeTable, so a change to a factory
 * reaches each state that lists it.
 */
#include "uf_config_table.h"

namespace gnre_sim {
namespace {

// Shared by the substitution and poverty fund rules per operation; the final consumer rule has its
// own list, with 24 in place of 22.
const std::vector<CodeAndDescription> kInvoiceDocuments{{"10", "Nota Fiscal"},
                                                        {"22", "Chave de acesso da NF-e"}};
// Values are given by position, so they must follow the order of ExtraFieldRule's fields.
const ExtraFieldRule kInvoiceKeyField{true, 52, 'T', 44, -1, "Chave de acesso da NF-e"};

RevenueRule substitutionPerOperation(std::vector<CodeAndDescription> produtos) {
    // Initialisers run in the order written, so exigeProduto looks at produtos before the next
    // line but one moves it away: two products give 'S', an empty list 'N'.
    return {.codigo = "100099",
            .descricao = "ICMS Substituição Tributária por Operação",
            .courier = false,
            .exigeDetalhamentoReceita = 'N',
            .detalhamentos = {},
            .exigeProduto = produtos.empty() ? 'N' : 'S',
            .produtos = std::move(produtos),
            .exigePeriodoReferencia = 'N',
            .periodosApuracao = {},
            .exigeParcela = 'N',
            .valorExigido = "P",
            .exigeDocumentoOrigem = 'S',
            .tiposDocumentoOrigem = kInvoiceDocuments,
            .exigeContribuinteDestinatario = 'S',
            .exigeDataVencimento = 'S',
            .exigeDataPagamento = 'S',
            .exigeConvenio = 'N',
            .exigeValorFecp = 'N',
            .camposAdicionais = {kInvoiceKeyField}};
}

RevenueRule finalConsumerPerOperation() {
    // The 'S' of exigeValorFecp is not the 'O' of the poverty fund rule: in the portal's layout
    // 'O' requires the value and 'S' leaves it optional.
    return {
        .codigo = "100102",
        .descricao = "ICMS Consumidor Final Não Contribuinte Outra UF por Operação",
        .courier = false,
        .exigeDetalhamentoReceita = 'N',
        .detalhamentos = {},
        .exigeProduto = 'N',
        .produtos = {},
        .exigePeriodoReferencia = 'N',
        .periodosApuracao = {},
        .exigeParcela = 'N',
        .valorExigido = "P",
        .exigeDocumentoOrigem = 'S',
        .tiposDocumentoOrigem = {{"10", "Nota Fiscal"}, {"24", "Chave de acesso da NF-e (consumidor final)"}},
        .exigeContribuinteDestinatario = 'S',
        .exigeDataVencimento = 'S',
        .exigeDataPagamento = 'S',
        .exigeConvenio = 'N',
        .exigeValorFecp = 'S',
        .camposAdicionais = {}};
}

RevenueRule povertyFundPerOperation() {
    // Takes the same source documents as the substitution rule, but asks for no recipient
    // contributor and no extra field.
    return {.codigo = "100129",
            .descricao = "ICMS Fundo de Pobreza por Operação",
            .courier = false,
            .exigeDetalhamentoReceita = 'N',
            .detalhamentos = {},
            .exigeProduto = 'N',
            .produtos = {},
            .exigePeriodoReferencia = 'N',
            .periodosApuracao = {},
            .exigeParcela = 'N',
            .valorExigido = "P",
            .exigeDocumentoOrigem = 'S',
            .tiposDocumentoOrigem = kInvoiceDocuments,
            .exigeContribuinteDestinatario = 'N',
            .exigeDataVencimento = 'S',
            .exigeDataPagamento = 'S',
            .exigeConvenio = 'N',
            .exigeValorFecp = 'O',
            .camposAdicionais = {}};
}

RevenueRule substitutionByPeriod(bool courier) {
    // The reverse of the rules per operation: period, instalment and revenue detail are asked for,
    // a source document is not. Each flag set to 'S' that has a list needs that list filled, so
    // change the two together.
    return {.codigo = "100048",
            .descricao = "ICMS Substituição Tributária por Apuração",
            .courier = courier,
            .exigeDetalhamentoReceita = 'S',
            .detalhamentos = {{"000001", "Apuração mensal do contribuinte inscrito"}},
            .exigeProduto = 'N',
            .produtos = {},
            .exigePeriodoReferencia = 'S',
            .periodosApuracao = {{"0", "Mensal"}},
            .exigeParcela = 'S',
            .valorExigido = "T",
            .exigeDocumentoOrigem = 'N',
            .tiposDocumentoOrigem = {},
            .exigeContribuinteDestinatario = 'N',
            .exigeDataVencimento = 'S',
            .exigeDataPagamento = 'S',
            .exigeConvenio = 'S',
            .exigeValorFecp = 'N',
            .camposAdicionais = {{false, 7, 'N', 15, 2, "Base de cálculo"}}};
}

std::vector<StateRules> makeTable() {
    // Passed by value to the factory, which moves from its own copy; the second use, for RJ, still
    // finds both products.
    const std::vector<CodeAndDescription> vehicleParts{{"33", "Autopeças"}, {"89", "Bebidas alcoólicas"}};
    // RJ ends up with four revenues and the one courier rule, SP with two, the other states with
    // three.
    return {
        {"BA", {substitutionPerOperation({}), finalConsumerPerOperation(), povertyFundPerOperation()}},
        {"MG",
         {substitutionPerOperation(vehicleParts), finalConsumerPerOperation(), substitutionByPeriod(false)}},
        {"PE", {substitutionPerOperation({}), finalConsumerPerOperation(), povertyFundPerOperation()}},
        {"RJ",
         {substitutionPerOperation(vehicleParts), finalConsumerPerOperation(), povertyFundPerOperation(),
          substitutionByPeriod(true)}},
        {"SP", {substitutionPerOperation({}), substitutionByPeriod(false)}},
    };
}

}  // namespace

const std::vector<StateRules>& builtInStateRules() {
    // Built once, at the first call, even with several threads; callers share it by constant
    // reference.
    static const std::vector<StateRules> table = makeTable();
    return table;
}

}  // namespace gnre_sim
