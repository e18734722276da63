/*
 * Builds one map of state rules from up to two sources: the kept configurations for the given
 * ambiente first, then each named file, merged in the order given. With neither source the map
 * comes back empty and nothing is thrown.
 */
#include "state_rules_files.h"

#include <kestrel/validation/config_uf_cache.h>
#include <kestrel/validation/state_rules_input.h>

#include "input_file.h"
#include "portuguese_cli.h"

namespace kestrel::cli {

std::map<std::string, validation::StateRules> loadStateRules(const std::vector<std::string>& configFiles,
                                                             bool keptConfig, int ambiente,
                                                             std::ostream& err) {
    std::map<std::string, validation::StateRules> rules;
    if (keptConfig) {
        std::vector<std::string> problems;
        rules = validation::keptStateRules(ambiente, problems);
        for (const auto& problem : problems) {
            err << "kestrel: configuração guardada ignorada: " << problem << "\n";
        }
        // Checked before the named files are read, so passing --config-uf as well does not make up
        // for missing kept rules.
        if (rules.empty()) {
            throw UsageError("--config-uf-guardada: nenhuma configuração guardada em " +
                             validation::configUfCacheFolder(ambiente).string() +
                             " (use kestrel config-uf CONSULTA.xml --uf N --guardar)");
        }
    }
    for (const auto& file : configFiles) {
        std::string bytes;
        // Reading and parsing are caught separately, so each failure reaches the user as a
        // UsageError naming the option. The first bad file ends the load.
        try {
            bytes = readInputFile(file, kLargestMessageFile);
        } catch (const std::runtime_error& error) {
            throw UsageError(std::string("--config-uf: ") + error.what());
        }
        try {
            validation::mergeStateRules(rules, validation::readStateRules(bytes));
        } catch (const validation::RulesInputError& error) {
            throw UsageError("--config-uf " + file + ": " + error.what());
        }
    }
    return rules;
}

}  // namespace kestrel::cli
