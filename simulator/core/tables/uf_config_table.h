// The simulator's built-in state configurations: all 27 states, each with a few
// revenue codes and what a guide of that revenue must carry. The values are
// fictitious, shaped like the portal's answers; they are for tests and demos only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gnre_sim {

struct CodeAndDescription {
    std::string_view codigo;
    std::string_view descricao;
};

struct ExtraFieldRule {
    bool obrigatorio;
    int codigo;
    char tipo;  // 'T' text, 'N' number, 'D' date
    int tamanho;
    int casasDecimais;  // negative: not given
    std::string_view titulo;
};

// Requirement flags are 'S' (required) or 'N'; exigeConvenio and exigeValorFecp also
// take 'O' (required) with 'S' meaning optional, as in the portal's configuration layout.
struct RevenueRule {
    std::string_view codigo;
    std::string_view descricao;
    bool courier = false;
    char exigeDetalhamentoReceita = 'N';
    std::vector<CodeAndDescription> detalhamentos;
    char exigeProduto = 'N';
    std::vector<CodeAndDescription> produtos;
    char exigePeriodoReferencia = 'N';
    std::vector<CodeAndDescription> periodosApuracao;
    char exigeParcela = 'N';
    std::string_view valorExigido = "P";  // P, T, A, N, PO, TO, AO
    char exigeDocumentoOrigem = 'N';
    std::vector<CodeAndDescription> tiposDocumentoOrigem;
    char exigeContribuinteDestinatario = 'N';
    char exigeDataVencimento = 'S';
    char exigeDataPagamento = 'S';
    char exigeConvenio = 'N';
    char exigeValorFecp = 'N';
    std::vector<ExtraFieldRule> camposAdicionais;
    // Whether a guide of this revenue may be paid by PIX: its result then carries a
    // (fictitious) qrcodePayload.
    bool aceitaPgPix = true;
};

// enderecoObr (manual 2.17): which emitters must give their address ('S' or 'N').
struct AddressRequirement {
    char emitCpf = 'N';
    char emitCnpj = 'N';
};

struct StateRules {
    std::string_view uf;
    std::vector<RevenueRule> receitas;
    std::optional<AddressRequirement> enderecoObr;  // absent: the state asks for no address
};

// The states the simulator knows; any other state is unknown to it.
const std::vector<StateRules>& builtInStateRules();

// Whether the state's table lets a guide of these revenues (all of its items) be paid by
// PIX. False for an unknown state or revenue, and for a guide without revenues.
bool acceptsPix(const std::vector<StateRules>& table, std::string_view uf,
                const std::vector<std::string>& receitas);

}  // namespace gnre_sim
