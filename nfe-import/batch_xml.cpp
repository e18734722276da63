/*
 * Turns imported guides into GNRE batch documents, splitting them so that each batch respects the
 * limits on guides, items and bytes. A small indenting writer builds each guide's text, and
 * batchesXml joins these texts between a fixed head and tail. The limits come from the rules of
 * the states involved, falling back on general maximums. Guides keep their input order, and each
 * is numbered by its place in its own batch, so its text depends on where the split falls.
 */
#include "kestrel/nfe_import/batch_xml.h"

#include <kestrel/gnre_xml/xml_escape.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace kestrel::nfe_import {
namespace {

// Quotes are escaped in element text too, as this writer always did: the batches it makes keep
// their bytes.
std::string escaped(const std::string& text) {
    return gnre_xml::escapeXmlText(text, {.quotes = true});
}

// Collects indented XML lines. Each open() needs a close() of the same name, which is not checked.
// Names and attributes are written as given, so an attribute text must bring its leading space and
// be escaped already; only leaf values are escaped here.
class Writer {
public:
    explicit Writer(int depth) : depth_(depth) {}
    void open(const std::string& name, const std::string& attributes = {}) {
        line("<" + name + attributes + ">");
        ++depth_;
    }
    void close(const std::string& name) {
        // The depth drops before the line is written, so the closing tag lines up with its opening
        // one.
        --depth_;
        line("</" + name + ">");
    }
    // An element with text; an empty value writes nothing.
    void leaf(const std::string& name, const std::string& value, const std::string& attributes = {}) {
        // The attributes vanish with the value: a documentoOrigem without text leaves no trace of
        // its tipo.
        if (!value.empty()) {
            line("<" + name + attributes + ">" + escaped(value) + "</" + name + ">");
        }
    }
    std::string text() const { return text_; }

private:
    // Two spaces per level. The depth must not fall below zero, since the count is converted to an
    // unsigned size.
    void line(const std::string& content) { text_ += std::string(2 * depth_, ' ') + content + "\n"; }
    int depth_;
    std::string text_;
};

// Writes whichever of the three identifiers are filled in and does not choose between them. The
// enclosing element appears even when all are empty.
void identification(Writer& w, const GuideParty& party) {
    w.open("identificacao");
    w.leaf("CNPJ", party.cnpj);
    w.leaf("CPF", party.cpf);
    w.leaf("IE", party.ie);
    w.close("identificacao");
}

// The order of the calls is the order of the elements, which an XML schema sequence checks, so a
// new field must go in at its proper place.
void item(Writer& w, const GuideItem& item) {
    w.open("item");
    w.leaf("receita", item.receita);
    w.leaf("detalhamentoReceita", item.detalhamentoReceita);
    w.leaf("documentoOrigem", item.documentoOrigem, " tipo=\"" + escaped(item.documentoOrigemTipo) + "\"");
    w.leaf("produto", item.produto);
    // The month decides for the whole group: without it periodo, ano and parcela are left out too.
    if (!item.mes.empty()) {
        w.open("referencia");
        w.leaf("periodo", item.periodo);
        w.leaf("mes", item.mes);
        w.leaf("ano", item.ano);
        w.leaf("parcela", item.parcela);
        w.close("referencia");
    }
    w.leaf("dataVencimento", item.dataVencimento);
    for (const auto& value : item.valores) {
        w.leaf("valor", formatCents(value.amount), " tipo=\"" + value.tipo + "\"");
    }
    w.leaf("convenio", item.convenio);
    if (item.destinatario) {
        w.open("contribuinteDestinatario");
        identification(w, *item.destinatario);
        w.leaf("razaoSocial", item.destinatario->razaoSocial);
        w.leaf("municipio", item.destinatario->municipio);
        w.close("contribuinteDestinatario");
    }
    // open() writes its tag regardless of content, so this test is what prevents an empty
    // camposExtras element.
    if (!item.camposExtras.empty()) {
        w.open("camposExtras");
        for (const auto& [codigo, valor] : item.camposExtras) {
            w.open("campoExtra");
            w.leaf("codigo", codigo);
            w.leaf("valor", valor);
            w.close("campoExtra");
        }
        w.close("camposExtras");
    }
    w.close("item");
}

// The smallest limit of the states involved, else `most`.
std::size_t smallestLimit(const std::vector<ImportedGuide>& guides, const RulesByUf& rules,
                          std::optional<int> validation::BatchLimits::*limit, std::size_t most) {
    // The member pointer selects which limit is compared. With `most` at 50 and states giving 30
    // and 20, the result is 20. A state without rules, or with the limit absent, zero or negative,
    // does not count; this also keeps a negative number from becoming a huge unsigned one.
    for (const auto& guide : guides) {
        const auto state = rules.find(guide.ufFavorecida);
        if (state != rules.end()) {
            const auto& given = state->second.qtdMaximas.*limit;
            if (given && *given > 0) {
                most = std::min(most, static_cast<std::size_t>(*given));
            }
        }
    }
    return most;
}

// Head and tail count towards the batch's byte limit.
const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">\n  <guias>\n";
const std::string kTail = "  </guias>\n</TLote_GNRE>\n";

}  // namespace

std::string guideXml(const ImportedGuide& guide, std::size_t number) {
    // Depth 2 indents by four spaces, one level inside the guias element of the head.
    Writer w(2);
    w.open("TDadosGNRE", " versao=\"2.00\"");
    w.leaf("ufFavorecida", guide.ufFavorecida);
    w.leaf("tipoGnre", guide.tipoGnre);
    w.open("contribuinteEmitente");
    identification(w, guide.emitente);
    w.leaf("razaoSocial", guide.emitente.razaoSocial);
    w.leaf("endereco", guide.emitente.endereco);
    w.leaf("municipio", guide.emitente.municipio);
    w.leaf("uf", guide.emitente.uf);
    w.leaf("cep", guide.emitente.cep);
    w.leaf("telefone", guide.emitente.telefone);
    w.close("contribuinteEmitente");
    w.open("itensGNRE");
    for (const auto& entry : guide.itens) {
        item(w, entry);
    }
    w.close("itensGNRE");
    w.leaf("valorGNRE", formatCents(guide.valorGNRE()));
    w.leaf("dataPagamento", guide.dataPagamento);
    w.leaf("identificadorGuia", std::to_string(number));
    w.close("TDadosGNRE");
    return w.text();
}

// Fills batches greedily in input order, without reordering guides to pack them tighter. No guides
// give no batches.
std::vector<std::string> batchesXml(const std::vector<ImportedGuide>& guides, const RulesByUf& rules) {
    // Both limits are taken over all the guides at once, so the strictest state binds every batch,
    // even one that holds none of its guides.
    const std::size_t perBatch =
        smallestLimit(guides, rules, &validation::BatchLimits::guiasPorLote, kMaxGuidesPerBatch);
    const std::size_t itemsPerBatch = smallestLimit(guides, rules, &validation::BatchLimits::itensPorLote,
                                                    std::numeric_limits<std::size_t>::max());
    std::vector<std::string> batches;
    std::string body;
    std::size_t count = 0;
    std::size_t items = 0;
    for (const auto& guide : guides) {
        const std::string next = guideXml(guide, count + 1);
        // With a limit of 10 items, 8 in the batch and 3 in the next guide, 11 exceeds 10 and a
        // new batch starts. The test for count > 0 prevents an empty batch and lets a guide that
        // exceeds a limit by itself go out alone.
        if (count > 0 && (count == perBatch || items + guide.itens.size() > itemsPerBatch ||
                          kHead.size() + body.size() + next.size() + kTail.size() > kMaxBatchBytes)) {
            batches.push_back(kHead + body + kTail);
            // Built again because `next` carries the number it would have had in the full batch,
            // and here it is the first.
            body = guideXml(guide, 1);
            count = 0;
            items = 0;
        } else {
            body += next;
        }
        // Runs after both branches, so a guide that started a new batch is counted in it.
        ++count;
        items += guide.itens.size();
    }
    // The loop emits a batch only when another guide follows, so the last one is written here.
    if (count > 0) {
        batches.push_back(kHead + body + kTail);
    }
    return batches;
}

}  // namespace kestrel::nfe_import
