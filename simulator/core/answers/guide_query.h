// Guide queries (TLote_ConsultaGNRE): each consulta looks for guides among those
// gnre-sim has issued, by bar code, control number (nossoNumero) or origin document,
// always in the favoured state it names and, when it names one, of that emitente.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "state/batch_store.h"
#include "state/scenario.h"
#include "xml/xml_element.h"

namespace gnre_sim {

// A query batch holds at most this many consulta.
inline constexpr std::size_t kConsultasPerBatch = 50;

// The motivo of a consulta that found no guide.
inline constexpr std::string_view kGuideNotFoundCode = "999";
inline constexpr std::string_view kGuideNotFoundText = "Guia não encontrada";

struct IssuedGuide {
    XmlElement guia;          // as the batch's result carries it
    std::string dataEmissao;  // "YYYY-MM-DD", the day the batch was received
};

// Every guide of these processed batches, as their results carry them.
std::vector<IssuedGuide> issuedGuides(const std::vector<StoredBatch>& batches, const Scenario& scenario);

// True when the guide answers the consulta.
bool consultaFinds(const XmlElement& consulta, const XmlElement& guia);

// TResultLote_GNRE of a processed query batch: for each consulta every guide it finds,
// marked with its idConsulta, or else one guide in situation 1 with the "not found"
// motivo. 402 when each consulta found a guide, 403 otherwise.
XmlElement guideQueryResult(const std::string& ambiente, const StoredBatch& queryBatch,
                            const std::vector<IssuedGuide>& guides);

}  // namespace gnre_sim
