// The guides of one state and tax joined into guides of tipoGnre 1 (several documents of origin)
// where the state's configuration answer or the user's choice allows it (see guide_import.h).
#pragma once

#include <cstddef>

#include "kestrel/nfe_import/guide_import.h"

namespace kestrel::nfe_import {

// The most items the 2.00 layout takes in one guide (itensGNRE/item).
inline constexpr std::size_t kMaxItemsPerGuide = 100;

// Replaces result.guides by the grouped guides, in the order their first invoices came, and logs
// for each invoice's guide the tipoGnre it got and why.
void groupByState(ImportResult& result, const RulesByUf& rules, const ImportChoices& choices);

}  // namespace kestrel::nfe_import
