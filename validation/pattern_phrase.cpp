/*
 * Describes a schema pattern in Portuguese by two routes, tried in order. The whole pattern is
 * first looked up, character for character, in a table of ready phrases. Failing that, it is cut
 * at its bars and each alternative is read as a counted run of digits or of letters and digits.
 * One alternative that is no such run leaves the whole pattern without a phrase.
 */
#include "pattern_phrase.h"

#include <array>
#include <regex>
#include <utility>
#include <vector>

namespace kestrel::validation {
namespace {

// The published schemas' patterns that are more than a run of digits.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kKnownPatterns = {{
    {R"(0|0\.[0-9]{2}|([1-9]{1}[0-9]{0,9})\.[0-9]{2})", "valor com duas casas decimais, por exemplo 150.00"},
    {R"([1-9]{1}[0-9]{0,1}\.[0-9]{2})", "número de 1 a 99 com duas casas decimais, por exemplo 18.00"},
    {R"(\d\.\d{2})", "versão no formato 2.00"},
    {R"(1\.00)", "o texto 1.00"},
    {R"((((20(([02468][048])|([13579][26]))-02-29))|(20[0-9][0-9])-((((0[1-9])|(1[0-2]))-((0[1-9])|(1\d)|(2[0-8])))|((((0[13578])|(1[02]))-31)|(((0[1,3-9])|(1[0-2]))-(29|30))))))",
     "data existente no formato AAAA-MM-DD, por exemplo 2026-12-31"},
    {R"((((20(([02468][048])|([13579][26]))-02-29))|(20[0-9][0-9])-((((0[1-9])|(1[0-2]))-((0[1-9])|(1\d)|(2[0-8])))|((((0[13578])|(1[02]))-31)|(((0[1,3-9])|(1[0-2]))-(29|30))))) [0-5][0-9]:[0-5][0-9]:[0-5][0-9])",
     "data e hora no formato AAAA-MM-DD hh:mm:ss, por exemplo 2026-12-31 14:30:00"},
    {"[!-\xc3\xbf]{1}[ -\xc3\xbf]{0,}[!-\xc3\xbf]{1}|[!-\xc3\xbf]{1}",
     "texto sem espaços no início nem no fim e sem quebras de linha"},
    {R"([1-9]{1}[0-9]{1}[0-9]{1}[0-9]{1})", "quatro dígitos, o primeiro diferente de zero, por exemplo 2026"},
    {R"([1-9]{1}[0-9]{0,3})", "número de 1 a 9999, sem zeros à esquerda"},
    {R"([0-9]{1,44}|[0-9]{2}BR[0-9]{11})",
     "até 44 dígitos, ou dois dígitos, as letras BR e 11 dígitos (por exemplo 26BR12345678901)"},
    {R"([A-Z0-9]{14})", "14 letras maiúsculas ou dígitos, sem pontos, barra nem traço"},
}};

// "[0-9]{14}", "\d{3}", "[0-9]{6,11}", "[a-zA-Z0-9]{1,35}": a run of one kind of character.
std::optional<std::string> runPhrase(const std::string& alternative) {
    // Group 1 is the kind of character, 2 the least count and 3 the greatest, unmatched when the
    // count is exact. An open count such as "[0-9]{6,}" does not match and so gets no phrase.
    static const std::regex kRun(R"(^(\[0-9\]|\\d|\[a-zA-Z0-9\])\{(\d+)(?:,(\d+))?\}$)");
    std::smatch run;
    if (!std::regex_match(alternative, run, kRun)) {
        return std::nullopt;
    }
    const bool digits = run[1].str() != "[a-zA-Z0-9]";
    const std::string kind = digits ? " dígitos" : " letras ou dígitos";
    const std::string least = run[2].str();
    // Only an exact count of 1 needs the singular; "[0-9]{1,44}" goes on to the range below and
    // gives "de 1 a 44 dígitos".
    if (!run[3].matched) {
        return least == "1" ? (digits ? "um dígito" : "uma letra ou dígito") : least + kind;
    }
    return "de " + least + " a " + run[3].str() + kind;
}

// Takes off one outer pair, and only when no other parenthesis lies between: "(a|b)" becomes
// "a|b", while "(a)|(b)" stays whole because its first ")" is not the last character.
std::string withoutOuterParentheses(std::string_view pattern) {
    if (pattern.size() > 2 && pattern.front() == '(' && pattern.back() == ')' &&
        pattern.find_first_of("()", 1) == pattern.size() - 1) {
        return std::string(pattern.substr(1, pattern.size() - 2));
    }
    return std::string(pattern);
}

}  // namespace

std::optional<std::string> patternPhrase(std::string_view pattern) {
    // Must come before the split, since several known patterns contain bars themselves and would
    // be cut into pieces that are not runs.
    for (const auto& [known, phrase] : kKnownPatterns) {
        if (pattern == known) {
            return std::string(phrase);
        }
    }
    // Alternatives of runs: "([0-9]{10}|[0-9]{14})" is "10 dígitos ou 14 dígitos".
    const std::string whole = withoutOuterParentheses(pattern);
    std::vector<std::string> phrases;
    for (std::size_t start = 0;;) {
        const auto bar = whole.find('|', start);
        auto phrase =
            runPhrase(whole.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        // Half a description would mislead, so one unreadable alternative drops the rest. An empty
        // one, as after a trailing bar, ends here too.
        if (!phrase) {
            return std::nullopt;
        }
        phrases.push_back(*phrase);
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    std::string text;
    for (const auto& phrase : phrases) {
        text += (text.empty() ? "" : " ou ") + phrase;
    }
    // "[0-9]{14}" becomes "14 dígitos, só números, sem pontos, barras nem traços". The test for
    // "letra" is needed because the phrase for mixed runs contains "dígito" as well.
    if (phrases.size() == 1 && text.find("dígito") != std::string::npos &&
        text.find("letra") == std::string::npos) {
        text += ", só números, sem pontos, barras nem traços";
    }
    return text;
}

}  // namespace kestrel::validation
