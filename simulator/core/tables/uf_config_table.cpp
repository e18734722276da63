#include "tables/uf_config_table.h"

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
    rule.exigeProduto = produtos.empty() ? 'N' : 'S';
    rule.produtos = std::move(produtos);
    rule.exigeContribuinteDestinatario = 'S';
    rule.camposAdicionais = {kInvoiceKeyField};
    return rule;
}

RevenueRule finalConsumerPerOperation() {
    auto rule = perOperation("100102", "ICMS Consumidor Final Não Contribuinte Outra UF por Operação");
    rule.tiposDocumentoOrigem = {{"10", "Nota Fiscal"}, {"24", "Chave de acesso da NF-e (consumidor final)"}};
    rule.exigeContribuinteDestinatario = 'S';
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
    const std::vector<CodeAndDescription> vehicleParts{{"33", "Autopeças"}, {"89", "Bebidas alcoólicas"}};
    std::vector<RevenueRule> receitas{
        substitutionPerOperation(index % 3 == 0 ? vehicleParts : std::vector<CodeAndDescription>{}),
        finalConsumerPerOperation()};
    if (index % 2 == 0) {
        receitas.push_back(povertyFundPerOperation());
    }
    if (uf != "BA" && uf != "PE") {
        receitas.push_back(substitutionByPeriod(index % 4 == 1));
    }
    return receitas;
}

std::vector<StateRules> makeTable() {
    std::vector<StateRules> table;
    std::size_t index = 0;
    for (const auto uf : {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                          "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"}) {
        table.push_back({uf, revenuesFor(uf, index++)});
    }
    return table;
}

}  // namespace

const std::vector<StateRules>& builtInStateRules() {
    static const std::vector<StateRules> table = makeTable();
    return table;
}

}  // namespace gnre_sim
