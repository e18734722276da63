// The payload messages of the three services' answers, as element trees.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "answers/status_codes.h"
#include "state/batch_store.h"
#include "state/scenario.h"
#include "xml/xml_element.h"

namespace gnre_sim {

struct ReceiptDetails {
    std::string numero;          // 14 digits
    std::string dataHoraRecibo;  // "YYYY-MM-DD HH:MM:SS"
    long tempoEstimadoProcMs = 0;
    std::optional<int> guiaErro;  // written in situacaoRecepcao when set
};

// TRetLote_GNRE. descricaoDetail, when given, follows the code's description after ": ".
XmlElement batchReceipt(const std::string& ambiente, const StatusCode& status,
                        const std::optional<ReceiptDetails>& recibo, const std::string& descricaoDetail = {});

// TResultLote_GNRE without guides; numeroRecibo is written only when it is 10 or 14 digits.
XmlElement batchResultStatus(const std::string& ambiente, const std::string& numeroRecibo,
                             const StatusCode& status, const std::string& descricaoDetail = {});

// What a result query asks for besides the guides (incluirPDFGuias, incluirArquivoPagamento,
// incluirNoticias).
struct ResultExtras {
    bool pdfGuias = false;
    bool arquivoPagamento = false;
    bool noticias = false;
};

// TResultLote_GNRE of a processed batch: one result guide per guide sent (with a fictitious
// PIX payload where the built-in state table accepts PIX for its revenues), then the
// guides' PDF, the payment file and the simulator's news when asked for. Guides the scenario refuses make
// the batch 403 (processed with pending items).
XmlElement processedBatchResult(const std::string& ambiente, const StoredBatch& batch,
                                const ResultExtras& extras = {}, const Scenario& scenario = {});

// "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD" in local time.
std::string localDateTimeText(Clock::time_point when);
std::string localDateText(Clock::time_point when);

// The description fields hold at most 255 characters; longer text is cut.
std::string describe(const StatusCode& status, const std::string& detail);

}  // namespace gnre_sim
