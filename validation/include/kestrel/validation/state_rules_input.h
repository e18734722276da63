// Reads the values the state rules look at from the messages: the guides of a batch
// (TLote_GNRE) and a state's configuration answer (TConfigUf). Parsing is offline, as
// for validation; a prefix such as the portal's ns1 makes no difference.
#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "kestrel/validation/state_rules.h"

namespace kestrel::validation {

// A message that cannot be read as the expected kind; what() is Portuguese.
class RulesInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The guides of a TLote_GNRE (or of a SOAP envelope holding one). Throws RulesInputError.
std::vector<Guide> readBatchGuides(std::string_view batchBytes);

// A TConfigUf answer (or an envelope holding one). Throws RulesInputError, also for an
// answer whose situacaoConsulta is not 450 (the state's configuration was not given).
StateRules readStateRules(std::string_view configBytes);

}  // namespace kestrel::validation
