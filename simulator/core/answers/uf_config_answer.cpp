/*
 * Builds the TConfigUf answer to a state configuration query out of the table of state rules.
 * configAnswer looks the state up, starts from the situation-only element that configStatus makes,
 * then appends the general requirements, the matching revenues, the limits and the guide types.
 * revenueElement turns one rule into XML through the small helpers above it. Elements come out in
 * the order of the add calls, so moving a call moves its element in the answer. Nothing is kept
 * between calls.
 */
#include "answers/uf_config_answer.h"

#include "answers/answers.h"
#include "kestrel/gnre_xml/uf_table.h"

namespace gnre_sim {
namespace {

std::string flag(char value) {
    return std::string(1, value);
}

// A requirement element: its flag as text, with the "campo" attribute naming the guide
// field as the current layout (manual 2.13) names it.
void addRequirement(XmlElement& parent, std::string name, char value, std::string campo) {
    parent.add(std::move(name), flag(value)).addAttribute("campo", std::move(campo));
}

// An empty list writes nothing, not even the list element, so a caller that goes on to touch the
// new list must first know that it has items.
void addCodeList(XmlElement& parent, std::string listName, std::string itemName,
                 const std::vector<CodeAndDescription>& items) {
    if (items.empty()) {
        return;
    }
    auto& list = parent.add(std::move(listName));
    for (const auto& [codigo, descricao] : items) {
        auto& item = list.add(itemName);
        item.add("codigo", std::string(codigo));
        item.add("descricao", std::string(descricao));
    }
}

void addExtraFields(XmlElement& receita, const std::vector<ExtraFieldRule>& fields) {
    // The flag is derived from the list and is written in either case: no fields give a lone N,
    // two fields give S followed by a list of two campoAdicional elements.
    addRequirement(receita, "exigeCamposAdicionais", fields.empty() ? 'N' : 'S', "camposExtras");
    if (fields.empty()) {
        return;
    }
    auto& list = receita.add("camposAdicionais");
    for (const auto& field : fields) {
        auto& campo = list.add("campoAdicional");
        campo.addAttribute("campo", "campoExtra");
        campo.add("obrigatorio", field.obrigatorio ? "S" : "N");
        campo.add("codigo", std::to_string(field.codigo)).addAttribute("campo", "codigo");
        campo.add("tipo", flag(field.tipo)).addAttribute("campo", "tipo");
        campo.add("tamanho", std::to_string(field.tamanho));
        // A negative count marks a field without decimal places and leaves the element out; 0 is a
        // real value and is written as 0.
        if (field.casasDecimais >= 0) {
            campo.add("casasDecimais", std::to_string(field.casasDecimais));
        }
        campo.add("titulo", std::string(field.titulo));
        campo.add("versoesXmlCampoAdicional").add("versao", "2.00");
    }
}

XmlElement revenueElement(const RevenueRule& rule) {
    XmlElement receita{"receita"};
    receita.addAttribute("codigo", std::string(rule.codigo));
    receita.addAttribute("descricao", std::string(rule.descricao));
    receita.addAttribute("courier", rule.courier ? "S" : "N");
    receita.add("exigeContribuinteEmitente", "S");
    addRequirement(receita, "exigeDetalhamentoReceita", rule.exigeDetalhamentoReceita, "detalhamentoReceita");
    addCodeList(receita, "detalhamentosReceita", "detalhamentoReceita", rule.detalhamentos);
    addRequirement(receita, "exigeProduto", rule.exigeProduto, "produto");
    addCodeList(receita, "produtos", "produto", rule.produtos);
    addRequirement(receita, "exigePeriodoReferencia", rule.exigePeriodoReferencia, "referencia");
    // Here the list itself decides: without periods the requirement is left out altogether instead
    // of being written as N.
    if (!rule.periodosApuracao.empty()) {
        addRequirement(receita, "exigePeriodoApuracao", 'S', "periodo");
        addCodeList(receita, "periodosApuracao", "periodoApuracao", rule.periodosApuracao);
    }
    addRequirement(receita, "exigeParcela", rule.exigeParcela, "parcela");
    receita.add("valorExigido", std::string(rule.valorExigido));
    addRequirement(receita, "exigeDocumentoOrigem", rule.exigeDocumentoOrigem, "documentoOrigem");
    if (!rule.tiposDocumentoOrigem.empty()) {
        addCodeList(receita, "tiposDocumentosOrigem", "tipoDocumentoOrigem", rule.tiposDocumentoOrigem);
        // back() is the list just added only because the check above rules out the empty case.
        // Without that check the attribute would land on exigeDocumentoOrigem, which already has
        // one, and any add put between these two lines would take it instead.
        receita.children.back().addAttribute("campo", "documentoOrigem");
        receita.add("versoesXmlDocOrigem").add("versao", "2.00");
    }
    receita.add("exigeContribuinteDestinatario", flag(rule.exigeContribuinteDestinatario));
    addRequirement(receita, "exigeDataVencimento", rule.exigeDataVencimento, "dataVencimento");
    addRequirement(receita, "exigeDataPagamento", rule.exigeDataPagamento, "dataPagamento");
    addRequirement(receita, "exigeConvenio", rule.exigeConvenio, "convenio");
    addRequirement(receita, "exigeValorFecp", rule.exigeValorFecp, "valor");
    addExtraFields(receita, rule.camposAdicionais);
    // The layout's GNRE types (0 simple, 1 several documents of origin, 2 several revenues): a
    // revenue paid per operation may gather several invoices in one guide; one that takes the
    // FECP may share a guide with the fund's own revenue.
    auto& tipos = receita.add("tiposGnre");
    tipos.add("tipoGnre", "0");
    // With exigeDocumentoOrigem 'S' and exigeValorFecp 'N' the types are 0 and 1. The two tests
    // differ on purpose of value: the first needs exactly 'S', while the FECP one takes every flag
    // except 'N'.
    if (rule.exigeDocumentoOrigem == 'S') {
        tipos.add("tipoGnre", "1");
    }
    if (rule.exigeValorFecp != 'N') {
        tipos.add("tipoGnre", "2");
    }
    receita.add("aceitaPgPix", rule.aceitaPgPix ? "S" : "N");
    return receita;
}

// Exact, case-sensitive match on the state's letters; the first entry wins. The result points into
// the table, so it is valid only while the table lives unchanged, and it is null when no entry
// matches.
const StateRules* findState(const std::vector<StateRules>& table, const std::string& uf) {
    for (const auto& state : table) {
        if (state.uf == uf) {
            return &state;
        }
    }
    return nullptr;
}

}  // namespace

XmlElement configStatus(const std::string& ambiente, const std::string& uf, const StatusCode& status,
                        const std::string& detail) {
    XmlElement root{"TConfigUf"};
    root.add("ambiente", ambiente);
    // Text that is not a known state is dropped from the answer, so a query refused for its uf may
    // carry no uf element.
    if (kestrel::gnre_xml::ibgeCodeOfUf(uf)) {
        root.add("uf", uf);  // the layout accepts only a state's code here
    }
    auto& situation = root.add("situacaoConsulta");
    situation.add("codigo", std::string(status.codigo));
    situation.add("descricao", describe(status, detail));
    return root;
}

XmlElement configAnswer(const ConfigQuery& query, const std::vector<StateRules>& table) {
    const auto* state = findState(table, query.uf);
    if (state == nullptr) {
        // A state that has an IBGE code but no entry in the table still gets its uf echoed here;
        // only the situation tells the two cases apart.
        return configStatus(query.ambiente, query.uf, status::kUnknownState);
    }
    XmlElement root = configStatus(query.ambiente, query.uf, status::kConfigFound);
    addRequirement(root, "exigeUfFavorecida", 'S', "ufFavorecida");
    addRequirement(root, "exigeReceita", 'S', "receita");
    // Collected apart from root, because whether the element belongs in the answer is known only
    // after the loop.
    XmlElement receitas{"receitas"};
    for (const auto& rule : state->receitas) {
        if (query.receita.empty() || query.receita == rule.codigo) {
            receitas.children.push_back(revenueElement(rule));
        }
    }
    // A code that matches nothing throws away the root built so far and answers with the situation
    // alone. An empty receita never gets here, so a state without revenues is still reported as
    // found, just without a receitas element.
    if (receitas.children.empty() && !query.receita.empty()) {
        return configStatus(query.ambiente, query.uf, status::kUnknownRevenue);
    }
    if (!receitas.children.empty()) {
        root.children.push_back(std::move(receitas));
    }
    // Each reference returned by add is used up before root gets its next child, so none of them
    // has to survive a change to root's children.
    auto& versions = root.add("versoesXml");
    versions.add("versao", "1.00");
    versions.add("versao", "2.00");
    auto& limits = root.add("qtdMaximas");
    limits.add("guiasPorLote", "50");
    limits.add("itensPorGuia", "10");
    limits.add("itensPorLote", "200");
    limits.add("qtdConsultas", "50");
    auto& types = root.add("tiposGnreDaUF");
    // All three types are listed for each state, whatever its revenues accept; the tiposGnre
    // inside each receita is the narrower list.
    for (const auto* tipo : {"0", "1", "2"}) {
        types.add("tipoGnre", tipo);
    }
    // Manual 2.17 adds enderecoObr; its schemas are not public yet, so it goes last, after
    // everything layout 2.13 has.
    if (state->enderecoObr) {
        auto& address = root.add("enderecoObr");
        address.add("emitCpf", flag(state->enderecoObr->emitCpf));
        address.add("emitCnpj", flag(state->enderecoObr->emitCnpj));
    }
    return root;
}

}  // namespace gnre_sim
