// A scenario decides how gnre-sim answers by the data of each request: which
// CNPJs the reception refuses (101, 102, 154), which guides come back rejected
// (situation 1 to 4, with their reasons), which batches end in 404, how long a
// batch stays in processing, and whether the client certificate's CNPJ must be
// the emitente's. It is read from an XML file (see the README); without one the
// default scenario refuses nothing.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "xml/xml_element.h"

namespace gnre_sim {

struct RejectionReason {
    std::string codigo;
    std::string descricao;
    std::string campo;  // may be empty
};

// A guide matches when every condition given matches; an empty one matches any guide.
struct GuideOutcome {
    std::string uf;       // ufFavorecida
    std::string receita;  // receita of any item
    std::string valor;    // valorGNRE or the principal of any item, "123.45"
    int situacao = 1;     // 1 refused by the portal, 2 by the state, 3 communication error, 4 pending
    std::vector<RejectionReason> motivos;
};

struct CnpjOutcome {
    std::string cnpj;
    std::string codigo;
};

struct Scenario {
    std::optional<std::chrono::seconds> processingTime;
    // When set, the certificate's CNPJ must be the emitente's of every guide (that code otherwise).
    std::string certificateCheckCode;
    std::vector<CnpjOutcome> receptions;  // 101, 102 or 154 for the certificate's or emitente's CNPJ
    std::vector<CnpjOutcome> results;     // 404 for batches of that emitente
    std::vector<GuideOutcome> guides;
    // When set, the receipt of a received batch carries guiaErro: how many of its guides
    // the guide rules above will refuse (0 when none).
    bool receiptCountsRefusedGuides = false;
};

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ScenarioError naming what is wrong (in Portuguese, for the command line).
Scenario parseScenario(std::string_view xmlText);

// The CNPJs of a batch's emitentes (layout 2.00 and 1.00), in order, without repeats, normalised
// (upper case, no mask) as the scenario's are: either CNPJ form matches.
std::vector<std::string> emitenteCnpjs(const XmlElement& lote);

// The reception refusal for the batch, if the scenario has one: the certificate's
// CNPJ first, then each emitente's; then the certificate check. certificateCnpj is normalised
// (kestrel/icp_brasil.h reads it so), "" when the certificate names none.
std::optional<CnpjOutcome> receptionOutcome(const Scenario& scenario, const std::string& certificateCnpj,
                                            const std::vector<std::string>& emitentes);

// The 404 result for the batch, if the scenario asks for one.
bool resultFails(const Scenario& scenario, const std::vector<std::string>& emitentes);

// How many guides of the batch (TLote_GNRE) the scenario refuses.
int refusedGuideCount(const Scenario& scenario, const XmlElement& lote);

// The first outcome matching the sent guide, or nullptr (the guide is processed).
const GuideOutcome* guideOutcome(const Scenario& scenario, const XmlElement& sentGuide);

}  // namespace gnre_sim
