/*
 * Turns GNRE XML into the plain structs the state rule checks work on: a batch becomes a list of
 * guides, and a state's configuration answer becomes one rule set. Both readers parse the bytes,
 * look for the expected root element and then copy the fields by element name, so the XML tree can
 * be freed when the reader returns. Unreadable input, a wrong root or a refused configuration
 * throws RulesInputError. A missing or odd field does not throw; it is carried on for the checks
 * to judge.
 */
#include "kestrel/validation/state_rules_input.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>

#include "kestrel/gnre_xml/gnre_elements.h"
#include "kestrel/gnre_xml/untrusted_xml.h"
#include "kestrel/validation/message_kind.h"

namespace kestrel::validation {
namespace {

using gnre_xml::child;
using gnre_xml::children;
using gnre_xml::content;
using gnre_xml::isGnre;
using gnre_xml::text;
using Document = gnre_xml::XmlDocPtr;

// An absent element gives nullopt and a present one gives its content, even when that is an empty
// string, so a check can tell a field left out from a field left blank.
std::optional<std::string> optionalContent(const xmlNode* node) {
    return node ? std::optional<std::string>(content(node)) : std::nullopt;
}

std::string attribute(const xmlNode* node, const char* name) {
    if (!node) {
        return {};
    }
    // xmlGetNoNsProp hands over a buffer the caller must free, so the text is copied into a
    // std::string before xmlFree releases it.
    xmlChar* value = xmlGetNoNsProp(node, BAD_CAST name);
    std::string result = text(value);
    xmlFree(value);
    return result;
}

std::optional<int> integer(const xmlNode* node) {
    const auto value = content(node);
    // Takes one to nine decimal digits and nothing else. The largest accepted value, 999999999,
    // fits a 32-bit int, so stoi below can neither overflow nor meet a stray character: "50" gives
    // 50, while "", "-5", "1.5" and "1234567890" give nullopt.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 9) {
        return std::nullopt;
    }
    return std::stoi(value);
}

// The caller passes in `what` the name of the input, which opens the error message. The size limit
// has a message of its own; whatever else leaves no document is reported as XML that is not well
// formed.
Document parse(std::string_view bytes, const char* what) {
    gnre_xml::ParsedXml parsed = gnre_xml::parseUntrustedXml(bytes);
    if (parsed.refusal == gnre_xml::XmlRefusal::TooLarge) {
        throw RulesInputError(std::string(what) + ": arquivo grande demais");
    }
    if (!parsed.doc) {
        throw RulesInputError(std::string(what) + ": não é XML bem formado (kestrel validar mostra onde)");
    }
    // A member of a local object is not moved implicitly on return, so std::move is what hands the
    // document over to the caller.
    return std::move(parsed.doc);
}

// The element named `root` in the GNRE namespace: the document's root, or the first
// such element in a SOAP envelope.
const xmlNode* findRoot(const xmlNode* node, std::string_view root, int depth = 0) {
    // The starting node has depth 0 and the search goes at most four levels below it. That leaves
    // room for an envelope, its body and a wrapper or two, and bounds the recursion whatever the
    // nesting of the input.
    if (!node || depth > 4) {
        return nullptr;
    }
    if (isGnre(node) && text(node->name) == root) {
        return node;
    }
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE) {
            if (const xmlNode* found = findRoot(c, root, depth + 1)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Reads lists whose entries wrap their value in a codigo element, as in
// <produto><codigo>33</codigo></produto>. Lists whose entries hold the text directly go through
// values() below.
std::vector<std::string> codes(const xmlNode* list, std::string_view item) {
    std::vector<std::string> values;
    for (const xmlNode* entry : children(list, item)) {
        values.push_back(content(child(entry, "codigo")));
    }
    return values;
}

std::vector<std::string> values(const xmlNode* list, std::string_view item) {
    std::vector<std::string> out;
    for (const xmlNode* entry : children(list, item)) {
        out.push_back(content(entry));
    }
    return out;
}

GuideItem readItem(const xmlNode* node) {
    GuideItem item;
    // The line of the item itself; it gives a finding a place to point to even when the field
    // concerned is absent.
    item.line = static_cast<int>(xmlGetLineNo(node));
    item.receita = content(child(node, "receita"));
    item.detalhamentoReceita = optionalContent(child(node, "detalhamentoReceita"));
    if (const xmlNode* origin = child(node, "documentoOrigem")) {
        item.documentoOrigemTipo = attribute(origin, "tipo");
    }
    item.produto = optionalContent(child(node, "produto"));
    // The flag records the element apart from its parts, because a referencia with none of the
    // four children would otherwise look the same as no referencia.
    if (const xmlNode* reference = child(node, "referencia")) {
        item.hasReferencia = true;
        item.periodo = optionalContent(child(reference, "periodo"));
        item.mes = optionalContent(child(reference, "mes"));
        item.ano = optionalContent(child(reference, "ano"));
        item.parcela = optionalContent(child(reference, "parcela"));
    }
    item.dataVencimento = optionalContent(child(node, "dataVencimento"));
    // An item may carry several valor elements. Their kinds are kept in document order, the
    // amounts are not.
    for (const xmlNode* value : children(node, "valor")) {
        item.valorTipos.push_back(attribute(value, "tipo"));
    }
    item.convenio = optionalContent(child(node, "convenio"));
    item.hasContribuinteDestinatario = child(node, "contribuinteDestinatario") != nullptr;
    for (const xmlNode* extra : children(child(node, "camposExtras"), "campoExtra")) {
        item.camposExtras.emplace_back(content(child(extra, "codigo")), content(child(extra, "valor")));
    }
    return item;
}

}  // namespace

std::vector<Guide> readBatchGuides(std::string_view batchBytes) {
    const auto doc = parse(batchBytes, "lote");
    const xmlNode* root = findRoot(xmlDocGetRootElement(doc.get()), "TLote_GNRE");
    if (!root) {
        throw RulesInputError("o arquivo não é um lote TLote_GNRE no namespace da GNRE");
    }
    std::vector<Guide> guides;
    for (const xmlNode* node : children(child(root, "guias"), "TDadosGNRE")) {
        Guide guide;
        // Taken before the guide is appended, so size() is the number of guides already read and
        // the first guide gets number 1.
        guide.number = static_cast<int>(guides.size()) + 1;
        guide.line = static_cast<int>(xmlGetLineNo(node));
        guide.versao = attribute(node, "versao");
        // Any versao other than "2.00", a missing one included, takes the state from the older
        // element name. The fields further down are looked up by the same names whatever the
        // version.
        if (guide.versao == "2.00") {
            guide.ufFavorecida = content(child(node, "ufFavorecida"));
        } else {
            guide.ufFavorecida = content(child(node, "c01_UfFavorecida"));
        }
        const xmlNode* emitter = child(node, "contribuinteEmitente");
        guide.hasContribuinteEmitente = emitter != nullptr;
        const xmlNode* identification = child(emitter, "identificacao");
        // Filled by position: CPF, CNPJ, address, municipality, state. The two numbers count as
        // soon as their element exists, but the address parts need text, so an empty <endereco/>
        // counts as not given.
        guide.emitente = {child(identification, "CPF") != nullptr, child(identification, "CNPJ") != nullptr,
                          !content(child(emitter, "endereco")).empty(),
                          !content(child(emitter, "municipio")).empty(),
                          !content(child(emitter, "uf")).empty()};
        guide.tipoGnre = optionalContent(child(node, "tipoGnre"));
        guide.dataPagamento = optionalContent(child(node, "dataPagamento"));
        for (const xmlNode* item : children(child(node, "itensGNRE"), "item")) {
            guide.items.push_back(readItem(item));
        }
        guides.push_back(std::move(guide));
    }
    return guides;
}

StateRules readStateRules(std::string_view configBytes) {
    const auto doc = parse(configBytes, "configuração da UF");
    const xmlNode* root = findRoot(xmlDocGetRootElement(doc.get()), "TConfigUf");
    if (!root) {
        throw RulesInputError("o arquivo não é uma configuração de UF TConfigUf no namespace da GNRE");
    }
    StateRules rules;
    rules.uf = content(child(root, "uf"));
    rules.situacao = content(child(child(root, "situacaoConsulta"), "codigo"));
    // Checked before anything else is read, so that a refusal cannot pass for a state with no
    // rules. The message carries the code and the description from the answer.
    if (rules.situacao != "450") {
        throw RulesInputError("a configuração da UF " + rules.uf + " veio sem dados (situação " +
                              rules.situacao + ": " +
                              content(child(child(root, "situacaoConsulta"), "descricao")) + ")");
    }
    for (const xmlNode* node : children(child(root, "receitas"), "receita")) {
        RevenueRules r;
        r.codigo = attribute(node, "codigo");
        r.descricao = attribute(node, "descricao");
        // The exige fields keep the text of the configuration instead of becoming booleans, so
        // what each value demands is decided by the checks and not here.
        r.exigeContribuinteEmitente = content(child(node, "exigeContribuinteEmitente"));
        r.exigeDetalhamentoReceita = content(child(node, "exigeDetalhamentoReceita"));
        r.detalhamentos = codes(child(node, "detalhamentosReceita"), "detalhamentoReceita");
        r.exigeProduto = content(child(node, "exigeProduto"));
        r.produtos = codes(child(node, "produtos"), "produto");
        r.exigePeriodoReferencia = content(child(node, "exigePeriodoReferencia"));
        r.exigePeriodoApuracao = content(child(node, "exigePeriodoApuracao"));
        r.periodosApuracao = codes(child(node, "periodosApuracao"), "periodoApuracao");
        r.exigeParcela = content(child(node, "exigeParcela"));
        r.valorExigido = content(child(node, "valorExigido"));
        r.exigeDocumentoOrigem = content(child(node, "exigeDocumentoOrigem"));
        r.tiposDocumentoOrigem = codes(child(node, "tiposDocumentosOrigem"), "tipoDocumentoOrigem");
        r.exigeContribuinteDestinatario = content(child(node, "exigeContribuinteDestinatario"));
        r.exigeDataVencimento = content(child(node, "exigeDataVencimento"));
        r.exigeDataPagamento = content(child(node, "exigeDataPagamento"));
        r.exigeConvenio = content(child(node, "exigeConvenio"));
        r.exigeValorFecp = content(child(node, "exigeValorFecp"));
        r.exigeCamposAdicionais = content(child(node, "exigeCamposAdicionais"));
        for (const xmlNode* field : children(child(node, "camposAdicionais"), "campoAdicional")) {
            AdditionalField extra;
            extra.codigo = content(child(field, "codigo"));
            extra.tipo = content(child(field, "tipo"));
            // A size that is missing or not a plain number becomes nullopt and not 0, which would
            // read as a real limit.
            extra.tamanho = integer(child(field, "tamanho"));
            extra.casasDecimais = integer(child(field, "casasDecimais"));
            extra.obrigatorio = content(child(field, "obrigatorio")) == "S";
            extra.titulo = content(child(field, "titulo"));
            r.camposAdicionais.push_back(std::move(extra));
        }
        r.tiposGnre = values(child(node, "tiposGnre"), "tipoGnre");
        rules.receitas.push_back(std::move(r));
    }
    const xmlNode* limits = child(root, "qtdMaximas");
    // Also filled by position: guides per batch, items per guide, items per batch. A limit that is
    // absent stays nullopt.
    rules.qtdMaximas = {integer(child(limits, "guiasPorLote")), integer(child(limits, "itensPorGuia")),
                        integer(child(limits, "itensPorLote"))};
    rules.tiposGnreDaUF = values(child(root, "tiposGnreDaUF"), "tipoGnre");
    // Stays unset when the configuration has no enderecoObr, which differs from one that is
    // present and answers N to both kinds of emitter.
    if (const xmlNode* address = child(root, "enderecoObr")) {
        rules.enderecoObr = AddressRequirement{content(child(address, "emitCpf")) == "S",
                                               content(child(address, "emitCnpj")) == "S"};
    }
    return rules;
}

}  // namespace kestrel::validation
