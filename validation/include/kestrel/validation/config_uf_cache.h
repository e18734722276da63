// The states' configuration answers kept by kestrel config-uf --guardar and by marimba's
// "Importar NF-e", so that kestrel validar --config-uf-guardada checks batches offline and both
// fill guides from them:
//
//   ${XDG_CACHE_HOME:-~/.cache}/kestrel/config-uf/<ambiente>/<UF>.xml          (whole state)
//   ${XDG_CACHE_HOME:-~/.cache}/kestrel/config-uf/<ambiente>/<UF>-<receita>.xml (one receita)
//
// Each file is the TConfigUf answer as received, replaced atomically by a newer one.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kestrel/validation/state_rules.h"

namespace kestrel::validation {

std::filesystem::path configUfCacheFolder(int ambiente);

// Keeps an answer; returns the file written. Throws std::runtime_error (Portuguese) when the
// answer holds no usable configuration (situação other than 450) or cannot be written.
std::filesystem::path keepConfigAnswer(std::string_view answer, int ambiente);

// The kept rules of an environment by UF, receitas of one-receita answers merged into the
// state's. Files that cannot be read are named in `problems`.
std::map<std::string, StateRules> keptStateRules(int ambiente, std::vector<std::string>& problems);

// Adds `rules` to `byUf`, a receita given again replacing the earlier one.
void mergeStateRules(std::map<std::string, StateRules>& byUf, StateRules rules);

}  // namespace kestrel::validation
