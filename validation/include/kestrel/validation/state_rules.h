// Checks the guides of a batch against what each state requires of them, as its
// configuration answer (TConfigUf) says. Pure logic over plain values: state_rules_input.h
// reads them from the XML messages.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::validation {

// One additional field a revenue code asks for (campoAdicional).
struct AdditionalField {
    std::string codigo;
    std::string tipo;  // T text, N number, D date (AAAA-MM-DD)
    std::optional<int> tamanho;
    std::optional<int> casasDecimais;
    bool obrigatorio = false;
    std::string titulo;
};

// What a state requires for one revenue code (receita). A requirement is "S" when set.
struct RevenueRules {
    std::string codigo;
    std::string descricao;
    std::string exigeContribuinteEmitente;
    std::string exigeDetalhamentoReceita;
    std::vector<std::string> detalhamentos;  // accepted codes; empty: any
    std::string exigeProduto;
    std::vector<std::string> produtos;
    std::string exigePeriodoReferencia;
    std::string exigePeriodoApuracao;
    std::vector<std::string> periodosApuracao;
    std::string exigeParcela;
    std::string valorExigido;  // P principal (valor tipo 11), T total (21), A both
    std::string exigeDocumentoOrigem;
    std::vector<std::string> tiposDocumentoOrigem;
    std::string exigeContribuinteDestinatario;
    std::string exigeDataVencimento;
    std::string exigeDataPagamento;
    std::string exigeConvenio;
    std::string exigeValorFecp;  // the poverty fund value: N not taken, S optional, O required
    std::string exigeCamposAdicionais;
    std::vector<AdditionalField> camposAdicionais;
    std::vector<std::string> tiposGnre;  // the guide kinds (tipoGnre) this revenue allows; empty: any
};

// The most a batch may hold (qtdMaximas); an absent or non-numeric limit is no limit.
struct BatchLimits {
    std::optional<int> guiasPorLote;
    std::optional<int> itensPorGuia;
    std::optional<int> itensPorLote;
};

// enderecoObr (manual 2.17): the emitter's address (endereco, municipio, uf) is required of
// emitters identified by CPF and/or by CNPJ.
struct AddressRequirement {
    bool emitCpf = false;
    bool emitCnpj = false;
};

// One state's configuration answer.
struct StateRules {
    std::string uf;        // e.g. "RJ"
    std::string situacao;  // situacaoConsulta/codigo; 450 is a usable answer
    std::vector<RevenueRules> receitas;
    BatchLimits qtdMaximas;
    std::vector<std::string> tiposGnreDaUF;  // empty: any
    std::optional<AddressRequirement> enderecoObr;
};

// One item of a guide of layout 2.00, as much as the rules look at. Absent elements are
// empty optionals; values are the texts as written.
struct GuideItem {
    int line = 0;
    std::string receita;
    std::optional<std::string> detalhamentoReceita;
    std::optional<std::string> documentoOrigemTipo;  // documentoOrigem present: its tipo (maybe empty)
    std::optional<std::string> produto;
    bool hasReferencia = false;
    std::optional<std::string> periodo, mes, ano, parcela;
    std::optional<std::string> dataVencimento;
    std::vector<std::string> valorTipos;
    std::optional<std::string> convenio;
    bool hasContribuinteDestinatario = false;
    std::vector<std::pair<std::string, std::string>> camposExtras;  // codigo, valor
};

// The emitter as the address requirement looks at it.
struct GuideEmitter {
    bool byCpf = false;   // identificacao/CPF present
    bool byCnpj = false;  // identificacao/CNPJ present
    bool hasEndereco = false;
    bool hasMunicipio = false;
    bool hasUf = false;
};

struct Guide {
    int number = 0;  // 1-based position in the batch
    int line = 0;
    std::string versao;  // layout of the guide ("2.00"; "1.00" guides are not checked)
    std::string ufFavorecida;
    std::optional<std::string> tipoGnre;
    bool hasContribuinteEmitente = false;
    GuideEmitter emitente;
    std::optional<std::string> dataPagamento;
    std::vector<GuideItem> items;
};

// A guide that breaks a rule: which guide (and item), which field, which rule.
struct RuleFinding {
    int guide = 0;  // 0: the batch as a whole (a limit of qtdMaximas)
    int item = 0;   // 1-based; 0 for the guide itself
    int line = 0;
    std::string uf;
    std::string receita;
    std::string field;  // element of the guide, e.g. "detalhamentoReceita"
    std::string rule;   // the configuration element that asks for it, e.g. "exigeDetalhamentoReceita"
    std::string message;
    bool checked = true;  // false: a note that the guide could not be checked
};

// "guia 2 (RJ, receita 100099), item 1, linha 31, campo detalhamentoReceita [exigeDetalhamentoReceita]: ..."
// A finding of the batch as a whole reads "lote (RJ) [qtdMaximas/guiasPorLote]: ...".
std::string describeRuleFinding(const RuleFinding& finding);

// Checks every guide whose state has rules (keyed by UF letters), and the batch against the
// limits of each state it has guides for. A guide of a state without rules, or of layout
// 1.00, gives one note with checked = false.
std::vector<RuleFinding> checkStateRules(const std::vector<Guide>& guides,
                                         const std::map<std::string, StateRules>& rulesByUf);

}  // namespace kestrel::validation
