// A short Portuguese reading of a GNRE service's answer, for the terminal: the situation, the
// receipt, each guide's situation and linha digitável, the state's receitas. Pure logic: it
// takes the text the library returned (payload or whole response) and does no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::cli {

struct AnswerSummary {
    std::vector<std::string> lines;
    // The service answered with a refusal code: a batch not received (situacaoRecepcao other
    // than 100), a result query refused (situacaoProcess outside 400 to 403) or a configuration
    // query refused (situacaoConsulta other than 450).
    bool refused = false;
};

// Nothing when the text holds none of TRetLote_GNRE, TResultLote_GNRE and TConfigUf in the
// GNRE namespace, or is no well-formed XML.
std::optional<AnswerSummary> summarizeAnswer(std::string_view text);

// What situacaoGuia means, e.g. "recusada pela UF"; empty for an unknown code.
std::string_view guideSituationMeaning(std::string_view code);

}  // namespace kestrel::cli
