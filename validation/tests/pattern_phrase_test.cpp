/*
 * Pins the Portuguese phrases patternPhrase gives for regular expressions, and the empty result
 * for those it cannot put into words.
 */
#include "pattern_phrase.h"

#include <gtest/gtest.h>

namespace kestrel::validation {
namespace {

TEST(PatternPhrase, TheSchemasPatternsReadAsWords) {
    // Joined alternatives use the short form: "10 dígitos ou 14 dígitos" has no note about dots
    // and dashes.
    const std::pair<std::string, std::string> cases[] = {
        {R"(0|0\.[0-9]{2}|([1-9]{1}[0-9]{0,9})\.[0-9]{2})",
         "valor com duas casas decimais, por exemplo 150.00"},
        {"[0-9]{14}", "14 dígitos, só números, sem pontos, barras nem traços"},
        {R"(\d{44})", "44 dígitos, só números, sem pontos, barras nem traços"},
        {"[0-9]{6,11}", "de 6 a 11 dígitos, só números, sem pontos, barras nem traços"},
        {"([0-9]{10}|[0-9]{14})", "10 dígitos ou 14 dígitos"},
        {"[0-9]{44}|[0-9]{48}", "44 dígitos ou 48 dígitos"},
        {"[a-zA-Z0-9]{1,35}", "de 1 a 35 letras ou dígitos"},
        {"[A-Z0-9]{14}", "14 letras maiúsculas ou dígitos, sem pontos, barra nem traço"},
        {R"(\d\.\d{2})", "versão no formato 2.00"},
    };
    for (const auto& [pattern, phrase] : cases) {
        // A missing phrase becomes visible text, so the comparison fails with a readable message.
        EXPECT_EQ(patternPhrase(pattern).value_or("(nenhuma)"), phrase) << pattern;
    }
}

TEST(PatternPhrase, APatternItCannotReadHasNoPhrase) {
    // One readable alternative is not enough: [0-9]{2}|[A-Z]{2} has no phrase because its second
    // half has none.
    for (const char* pattern : {"[A-Z]{2}", "[0-9]{2}|[A-Z]{2}", "([0-9]{10}", "[0-9]+", ""}) {
        EXPECT_FALSE(patternPhrase(pattern).has_value()) << pattern;
    }
}

}  // namespace
}  // namespace kestrel::validation
