/*
 * Builds the simulator's answers as XmlElement trees: the receipt for a batch that was sent and
 * the result of its processing. batchResultStatus makes the frame with environment, receipt number
 * and situation; processedBatchResult puts a resultado into it, with one guide answer per guide
 * sent plus the extras asked for. Elements are added in the order they should appear, and several
 * steps depend on what was added just before.
 */
#include "answers/answers.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "answers/guide_print.h"
#include "answers/guide_result.h"
#include "tables/uf_config_table.h"

namespace gnre_sim {
namespace {

// Counted in characters, not bytes, so accented text may take more than 255 bytes.
constexpr std::size_t kDescriptionLimit = 255;

// Uses the time zone of the process. The buffer fits the two formats passed below, the longer one
// giving 19 characters and the terminator; a longer format needs a larger buffer.
std::string formatLocal(Clock::time_point when, const char* format) {
    const std::time_t seconds = Clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

// Cuts after `limit` characters, never inside a UTF-8 sequence.
std::string cutCharacters(const std::string& text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx and do not count. With "não" and a limit of 2,
        // "n" and "ã" are counted, the second byte of "ã" is passed over, and the cut falls at
        // byte 3, before "o".
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == limit) {
            return text.substr(0, i);
        }
    }
    return text;
}

void addSituation(XmlElement& parent, std::string name, const StatusCode& status, const std::string& detail) {
    auto& situation = parent.add(std::move(name));
    situation.add("codigo", std::string(status.codigo));
    situation.add("descricao", describe(status, detail));
}

// The portal publishes notices about maintenance and layout changes; the simulator's one
// is fictitious and says so, so that nobody acts on it.
void addNews(XmlElement& resultado) {
    auto& noticia = resultado.add("noticias").add("noticia");
    noticia.add("dhPublicacao", "2026-01-05 09:00:00");
    noticia.add("titulo", "Notícia simulada pelo gnre-sim");
    noticia.add("texto",
                "Texto fictício, sem relação com o Portal GNRE: o simulador responde incluirNoticias com "
                "esta notícia para que os programas mostrem as do portal.");
}

// itensGNRE marks a layout 2.00 guide, which may hold several items, so all their receitas are
// gathered. Without it the layout 1.00 fields supply the state and a single receita.
bool guideAcceptsPix(const XmlElement& sent) {
    std::vector<std::string> receitas;
    std::string uf;
    if (const auto* items = sent.child("itensGNRE")) {
        uf = sent.childText("ufFavorecida");
        for (const auto* item : items->childrenNamed("item")) {
            receitas.push_back(item->childText("receita"));
        }
    } else {
        uf = sent.childText("c01_UfFavorecida");
        receitas.push_back(sent.childText("c02_receita"));
    }
    return acceptsPix(builtInStateRules(), uf, receitas);
}

void addExtras(XmlElement& resultado, const ResultExtras& extras) {
    // Both are made before either is added: an added child may move the guides that
    // the pointers of childrenNamed() point at.
    const auto guias = resultado.childrenNamed("guia");
    std::string pdf = extras.pdfGuias ? pdfGuiasOf(guias) : std::string();
    std::string file = extras.arquivoPagamento ? arquivoPagamentoOf(guias) : std::string();
    // An empty string means either that the document was not asked for or that there is nothing to
    // send; in both cases the element is left out.
    if (!pdf.empty()) {
        resultado.add("pdfGuias", std::move(pdf));
    }
    if (!file.empty()) {
        resultado.add("arquivoPagamento", std::move(file));
    }
    if (extras.noticias) {
        addNews(resultado);
    }
}

}  // namespace

std::string localDateTimeText(Clock::time_point when) {
    return formatLocal(when, "%Y-%m-%d %H:%M:%S");
}

std::string localDateText(Clock::time_point when) {
    return formatLocal(when, "%Y-%m-%d");
}

std::string describe(const StatusCode& status, const std::string& detail) {
    std::string text(status.descricao);
    if (!detail.empty()) {
        text += ": " + detail;
    }
    // The cut comes after the detail is joined on, so the status text is kept first and the end of
    // the detail is what gets lost.
    return cutCharacters(text, kDescriptionLimit);
}

XmlElement batchReceipt(const std::string& ambiente, const StatusCode& status,
                        const std::optional<ReceiptDetails>& recibo, const std::string& descricaoDetail) {
    XmlElement root{"TRetLote_GNRE"};
    root.add("ambiente", ambiente);
    addSituation(root, "situacaoRecepcao", status, descricaoDetail);
    // children.back() is the situation element added on the line before. This must run before
    // recibo is added, or guiaErro would end up inside recibo.
    if (recibo && recibo->guiaErro) {
        root.children.back().add("guiaErro", std::to_string(*recibo->guiaErro));
    }
    if (recibo) {
        auto& element = root.add("recibo");
        element.add("numero", recibo->numero);
        element.add("dataHoraRecibo", recibo->dataHoraRecibo);
        element.add("tempoEstimadoProc", std::to_string(recibo->tempoEstimadoProcMs));
    }
    return root;
}

XmlElement batchResultStatus(const std::string& ambiente, const std::string& numeroRecibo,
                             const StatusCode& status, const std::string& descricaoDetail) {
    XmlElement root{"TResultLote_GNRE"};
    root.add("ambiente", ambiente);
    // Text that does not pass as a receipt number is left out of the answer, not echoed.
    if (isReceiptNumber(numeroRecibo)) {
        root.add("numeroRecibo", numeroRecibo);
    }
    addSituation(root, "situacaoProcess", status, descricaoDetail);
    return root;
}

XmlElement processedBatchResult(const std::string& ambiente, const StoredBatch& batch,
                                const ResultExtras& extras, const Scenario& scenario) {
    const auto* guias = batch.lote.child("guias");
    const auto sent = guias ? guias->childrenNamed("TDadosGNRE") : std::vector<const XmlElement*>{};
    if (sent.empty()) {
        // the result layout has no empty resultado
        return batchResultStatus(ambiente, batch.receipt, status::kBatchProcessed);
    }
    XmlElement resultado{"resultado"};
    const auto receivedDate = localDateText(batch.receivedAt);
    bool anyRefused = false;
    int position = 0;
    // Positions start at 1 and follow the order sent; a refused guide takes its position like the
    // others.
    for (const auto* guide : sent) {
        // A null pointer means that the scenario accepts this guide.
        const auto* refusal = guideOutcome(scenario, *guide);
        anyRefused = anyRefused || refusal != nullptr;
        resultado.children.push_back(
            resultGuide(*guide, {batch.receipt, ++position, receivedDate, guideAcceptsPix(*guide)}, refusal));
    }
    // Has to follow the loop, because the documents are made from the guia elements already in
    // resultado.
    addExtras(resultado, extras);
    // One refused guide is enough to mark the whole batch as pending, even if the rest were
    // accepted.
    XmlElement root = batchResultStatus(ambiente, batch.receipt,
                                        anyRefused ? status::kBatchPending : status::kBatchProcessed);
    root.children.push_back(std::move(resultado));
    return root;
}

}  // namespace gnre_sim
