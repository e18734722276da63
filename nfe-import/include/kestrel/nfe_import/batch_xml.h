// The guides as TLote_GNRE 2.00 messages, split where a batch would be too big: at the smallest
// guiasPorLote or itensPorLote of the states involved, at 200 guides, or before 600 KB.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "kestrel/nfe_import/guide_import.h"

namespace kestrel::nfe_import {

inline constexpr std::size_t kMaxGuidesPerBatch = 200;
inline constexpr std::size_t kMaxBatchBytes = 600 * 1024;

// One TDadosGNRE 2.00 element, identificadorGuia `number`.
std::string guideXml(const ImportedGuide& guide, std::size_t number);

// The batches (UTF-8 documents), at least one when there are guides.
std::vector<std::string> batchesXml(const std::vector<ImportedGuide>& guides, const RulesByUf& rules);

}  // namespace kestrel::nfe_import
