/*
 * Answers guide queries by matching each consulta against result guides rebuilt from stored
 * batches. issuedGuides produces the candidates, which the caller hands to guideQueryResult; there
 * consultaFinds tests each pair and the matches are copied into the answer. The small helpers at
 * the top hide the different field names and nesting of layouts 1.00 and 2.00. Nothing is kept
 * between calls.
 */
#include "answers/guide_query.h"

#include <algorithm>

#include "answers/answers.h"
#include "answers/batch_limits.h"
#include "answers/status_codes.h"

namespace gnre_sim {
namespace {

// The attribute alone is enough here, because resultGuide writes versao on each guide it makes.
bool isLayout100(const XmlElement& guia) {
    return guia.attribute("versao") == "1.00";
}

std::string ufOf(const XmlElement& guia) {
    return guia.childText(isLayout100(guia) ? "c01_UfFavorecida" : "ufFavorecida");
}

// Layout 1.00 holds the identification directly under the guide, layout 2.00 one level deeper
// inside contribuinteEmitente. The result is null when either element is absent.
const XmlElement* emitenteIdOf(const XmlElement& guia) {
    if (isLayout100(guia)) {
        return guia.child("c03_idContribuinteEmitente");
    }
    const auto* emitente = guia.child("contribuinteEmitente");
    return emitente ? emitente->child("identificacao") : nullptr;
}

// emitenteId names one of CNPJ, CPF or IE; the guide's emitente must carry the same.
bool sameEmitente(const XmlElement& emitenteId, const XmlElement& guia) {
    // The consulta's own child name selects the field to compare, so CNPJ, CPF and IE need no
    // separate cases. A guide without identification fails as soon as there is a field to compare.
    const auto* id = emitenteIdOf(guia);
    for (const auto& field : emitenteId.children) {
        if (id == nullptr || id->childText(field.name) != field.text) {
            return false;
        }
    }
    return true;
}

bool matchesBarCode(const std::string& codBarras, const XmlElement& guia) {
    // The empty test comes first so that a consulta with no number cannot match a guide that has
    // no codes, such as a refused one. Either the bar code or the typeable line may be given in
    // codBarras.
    return !codBarras.empty() &&
           (codBarras == guia.childText("codigoBarras") || codBarras == guia.childText("linhaDigitavel"));
}

bool matchesControlNumber(const std::string& numControle, const XmlElement& guia) {
    // Refused guides get no number from resultGuide, so here too an empty search value must match
    // nothing.
    const auto nossoNumero = guia.childText(isLayout100(guia) ? "c30_nossoNumero" : "nossoNumero");
    return !numControle.empty() && numControle == nossoNumero;
}

bool matchesOriginDocument(const XmlElement& docOrigem, const XmlElement& guia) {
    const auto tipo = docOrigem.attribute("tipo");
    if (isLayout100(guia)) {
        return docOrigem.text == guia.childText("c04_docOrigem") &&
               tipo == guia.childText("c28_tipoDocOrigem");
    }
    // A layout 2.00 guide has a document per item, and one item is enough. Text and tipo must
    // agree on the same documentoOrigem; a text from one item and a tipo from another do not
    // count.
    const auto* items = guia.child("itensGNRE");
    for (const auto* item : items ? items->childrenNamed("item") : std::vector<const XmlElement*>{}) {
        const auto* document = item->child("documentoOrigem");
        if (document != nullptr && document->text == docOrigem.text && document->attribute("tipo") == tipo) {
            return true;
        }
    }
    return false;
}

// Result fields come in a fixed order: dataEmissao and idConsulta before the motivos.
void insertBeforeReasons(XmlElement& guia, XmlElement field) {
    // When the guide has no motivosRejeicao the search gives the end, and the field is simply
    // appended.
    const auto reasons =
        std::find_if(guia.children.begin(), guia.children.end(),
                     [](const XmlElement& child) { return child.name == "motivosRejeicao"; });
    guia.children.insert(reasons, std::move(field));
}

XmlElement foundGuide(const IssuedGuide& issued, const std::string& idConsulta) {
    XmlElement guia = issued.guia;
    // Each insertion lands directly before the motivos, so the order of these two calls is the
    // order in the answer: dataEmissao, then idConsulta. Working on a copy leaves the issued guide
    // unchanged for the next consulta that finds it.
    insertBeforeReasons(guia, XmlElement{"dataEmissao", issued.dataEmissao});
    if (!idConsulta.empty()) {
        insertBeforeReasons(guia, XmlElement{"idConsulta", idConsulta});
    }
    return guia;
}

// The result layout has no place for a consulta without guide: it comes back as a
// guide of the state it named, refused, with no amount and the "not found" motivo.
XmlElement notFoundGuide(const XmlElement& consulta) {
    XmlElement guia{"guia"};
    guia.addAttribute("versao", "2.00");
    guia.add("situacaoGuia", "1");
    guia.add("ufFavorecida", consulta.childText("uf"));
    guia.add("tipoGnre", "0");
    guia.add("valorGNRE", "0.00");
    if (const auto* id = consulta.child("idConsulta")) {
        guia.add("idConsulta", id->text);
    }
    auto& motivo = guia.add("motivosRejeicao").add("motivo");
    motivo.add("codigo", std::string(kGuideNotFoundCode));
    motivo.add("descricao", std::string(kGuideNotFoundText));
    return guia;
}

}  // namespace

// The results are computed again from the batches as sent, so the scenario passed in decides which
// guides appear as refused. Those are returned as well, with their motivos.
std::vector<IssuedGuide> issuedGuides(const std::vector<StoredBatch>& batches, const Scenario& scenario) {
    std::vector<IssuedGuide> guides;
    for (const auto& batch : batches) {
        // The guide pointers below point into this result, so it has to live through the inner
        // loop; each guide is copied out.
        const auto result = processedBatchResult(batch.ambiente, batch, {}, scenario);
        const auto* resultado = result.child("resultado");
        for (const auto* guia :
             resultado ? resultado->childrenNamed("guia") : std::vector<const XmlElement*>{}) {
            guides.push_back({*guia, localDateText(batch.receivedAt)});
        }
    }
    return guides;
}

bool consultaFinds(const XmlElement& consulta, const XmlElement& guia) {
    // The state must agree whatever the kind of search, even when the bar code or control number
    // would match.
    if (consulta.childText("uf") != ufOf(guia)) {
        return false;
    }
    if (const auto* emitenteId = consulta.child("emitenteId");
        emitenteId && !sameEmitente(*emitenteId, guia)) {
        return false;
    }
    // C bar code, N control number, D origin document, and their pairs (CD, ND). CR and
    // NR add the receita, which the consulta layout does not carry: they search as C and N.
    const auto tipo = consulta.childText("tipoConsulta");
    const bool byBarCode = tipo.find('C') != std::string::npos;
    const bool byControl = tipo.find('N') != std::string::npos;
    const bool byDocument = tipo.find('D') != std::string::npos;
    // Without this exit a tipoConsulta with none of the three letters would skip all the tests
    // below and match each guide that passed the state and emitente checks.
    if (!byBarCode && !byControl && !byDocument) {
        return false;
    }
    const auto* docOrigem = consulta.child("docOrigem");
    // A criterion that was not asked for counts as met, and those asked for must all hold. For
    // "CD" the bar code and the origin document must both match, while numControle is not looked
    // at.
    return (!byBarCode || matchesBarCode(consulta.childText("codBarras"), guia)) &&
           (!byControl || matchesControlNumber(consulta.childText("numControle"), guia)) &&
           (!byDocument || (docOrigem != nullptr && matchesOriginDocument(*docOrigem, guia)));
}

XmlElement guideQueryResult(const std::string& ambiente, const StoredBatch& queryBatch,
                            const std::vector<IssuedGuide>& guides) {
    const auto consultas = queryBatch.lote.childrenNamed("consulta");
    XmlElement resultado{"resultado"};
    bool everyFound = true;
    for (const auto* consulta : consultas) {
        bool found = false;
        const auto idConsulta = consulta->childText("idConsulta");
        for (const auto& issued : guides) {
            // The limit of 200 covers the whole answer, not each consulta: if the first one fills
            // it, later ones add nothing. A guide found by two consultas appears twice, each copy
            // with that consulta's idConsulta.
            if (resultado.children.size() < kGuidesPerBatch && consultaFinds(*consulta, issued.guia)) {
                resultado.children.push_back(foundGuide(issued, idConsulta));
                found = true;
            }
        }
        if (!found && resultado.children.size() < kGuidesPerBatch) {
            resultado.children.push_back(notFoundGuide(*consulta));
        }
        // A single consulta without a guide is enough to turn the batch from 402 to 403.
        everyFound = everyFound && found;
    }
    auto root = batchResultStatus(ambiente, queryBatch.receipt,
                                  everyFound ? status::kBatchProcessed : status::kBatchPending);
    // The resultado element is left out when it would be empty, as for a batch with no consulta.
    if (!resultado.children.empty()) {
        root.children.push_back(std::move(resultado));
    }
    return root;
}

}  // namespace gnre_sim
