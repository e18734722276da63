// The state configuration answer (TConfigUf) for one query.
#pragma once

#include <string>
#include <vector>

#include "answers/status_codes.h"
#include "tables/uf_config_table.h"
#include "xml/xml_element.h"

namespace gnre_sim {

struct ConfigQuery {
    std::string ambiente;
    std::string uf;
    std::string receita;  // empty: every revenue code of the state
};

// 450 with the state's revenue codes (only the one asked for, when receita is given;
// none when the state has no such code), or 453 for a state missing from the table.
XmlElement configAnswer(const ConfigQuery& query, const std::vector<StateRules>& table);

// TConfigUf with only a situation (a refused query).
XmlElement configStatus(const std::string& ambiente, const std::string& uf, const StatusCode& status,
                        const std::string& detail = {});

}  // namespace gnre_sim
