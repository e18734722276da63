/*
 * Keeps the state rules answers on disk as XML files, in one folder per ambiente, and reads them
 * back as one map by UF. An answer is parsed before it is stored, because its UF and receita code
 * give the file name and a text that does not parse is refused. Reading goes through the kept
 * files from general to specific and merges each into the map, so the order of the files decides
 * which receita wins.
 */
#include "kestrel/validation/config_uf_cache.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <kestrel/file_replacement.h>

#include "kestrel/validation/state_rules_input.h"

namespace kestrel::validation {
namespace {

namespace fs = std::filesystem;

// Guards what becomes part of a file name: 1 to 16 letters or digits, so no slash, dot or hyphen.
// The lambda takes unsigned char because isalnum is undefined for negative values.
bool plainName(const std::string& text) {
    return !text.empty() && text.size() <= 16 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

fs::path configUfCacheFolder(int ambiente) {
    fs::path base;
    // Only an absolute path counts. A relative, empty or unset value falls back to .cache under
    // HOME, or under the current folder if HOME is unset or empty. With /tmp/c and ambiente 2 the
    // result is /tmp/c/kestrel/config-uf/2.
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".cache";
    }
    return base / "kestrel" / "config-uf" / std::to_string(ambiente);
}

fs::path keepConfigAnswer(std::string_view answer, int ambiente) {
    StateRules rules;
    try {
        rules = readStateRules(answer);
    } catch (const RulesInputError& error) {
        throw std::runtime_error(std::string("resposta não guardada: ") + error.what());
    }
    if (!plainName(rules.uf)) {
        throw std::runtime_error("resposta não guardada: UF '" + rules.uf + "' inválida");
    }
    std::string name = rules.uf;
    // An answer with exactly one receita gets its own file, as RJ-100099.xml. With none, several
    // or an odd code it goes to RJ.xml, replacing the one kept there.
    if (rules.receitas.size() == 1 && plainName(rules.receitas[0].codigo)) {
        name += "-" + rules.receitas[0].codigo;
    }
    const auto folder = configUfCacheFolder(ambiente);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        throw std::runtime_error("não foi possível criar " + folder.string() + ": " + error.message());
    }
    const auto file = folder / (name + ".xml");
    try {
        files::replaceFile(file, answer);
    } catch (const std::system_error& failure) {
        throw std::runtime_error("não foi possível gravar " + file.string() + ": " +
                                 failure.code().message());
    }
    return file;
}

void mergeStateRules(std::map<std::string, StateRules>& byUf, StateRules rules) {
    // Passes a copy, since the loop below still needs the receitas of rules when the UF is already
    // present. In that case only receitas are merged and the other fields of the first entry stay.
    auto [place, inserted] = byUf.emplace(rules.uf, rules);
    if (inserted) {
        return;
    }
    for (auto& revenue : rules.receitas) {
        auto& kept = place->second.receitas;
        // A receita with a known codigo is replaced where it stands, and a new one goes to the
        // end, so the order is kept.
        const auto same =
            std::find_if(kept.begin(), kept.end(), [&](const auto& r) { return r.codigo == revenue.codigo; });
        if (same != kept.end()) {
            *same = std::move(revenue);
        } else {
            kept.push_back(std::move(revenue));
        }
    }
}

std::map<std::string, StateRules> keptStateRules(int ambiente, std::vector<std::string>& problems) {
    std::map<std::string, StateRules> byUf;
    std::vector<fs::path> files;
    std::error_code error;
    // With the error code given, a folder that does not exist yet yields no entries, and the
    // result is an empty map.
    for (const auto& entry : fs::directory_iterator(configUfCacheFolder(ambiente), error)) {
        if (entry.is_regular_file(error) && entry.path().extension() == ".xml") {
            files.push_back(entry.path());
        }
    }
    // Whole-state answers first ("RJ.xml" sorts before "RJ-100099.xml"), so that a later
    // one-receita answer refines them.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        // Stems of equal length are ordered by path, so the result does not depend on the order in
        // which the folder is listed.
        return a.stem().string().size() != b.stem().string().size()
                   ? a.stem().string().size() < b.stem().string().size()
                   : a < b;
    });
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        try {
            mergeStateRules(byUf, readStateRules(bytes.str()));
        } catch (const RulesInputError& failure) {
            // A file that does not parse is reported and left out, and the others still count.
            problems.push_back(file.string() + ": " + failure.what());
        }
    }
    return byUf;
}

}  // namespace kestrel::validation
