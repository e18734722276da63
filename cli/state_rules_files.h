// The states' rules a command checks guides against: TConfigUf answers named with --config-uf,
// and/or the ones kept by kestrel config-uf --guardar (--config-uf-guardada).
#pragma once

#include <kestrel/validation/state_rules.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kestrel::cli {

// The rules by UF; a kept file that cannot be read is named on `err` and skipped. Throws
// UsageError for an unreadable --config-uf file, or when kept rules are asked for and none exist.
std::map<std::string, validation::StateRules> loadStateRules(const std::vector<std::string>& configFiles,
                                                             bool keptConfig, int ambiente,
                                                             std::ostream& err);

}  // namespace kestrel::cli
