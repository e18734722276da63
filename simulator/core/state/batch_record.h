// The text form of a stored batch, one file per batch in the state folder:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <loteSimulado xmlns="http://www.gnre.pe.gov.br" recibo="2400000001" ambiente="2"
//                 recebidoEm="1714564800"><TLote_GNRE versao="2.00">...</TLote_GNRE></loteSimulado>
//
// recebidoEm is in seconds since the Unix epoch.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/batch_store.h"

namespace gnre_sim {

std::string formatBatchRecord(const StoredBatch& batch);

// Nothing when the text is not such a record (or its receipt is not ten digits).
std::optional<StoredBatch> parseBatchRecord(std::string_view text);

}  // namespace gnre_sim
