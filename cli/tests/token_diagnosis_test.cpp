// The PIN step of kestrel diagnosticar for every state a token can report, including those a
// software token cannot make (a locked PIN, a PIN pad, the last try).
#include "token_diagnosis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrel::cli {
namespace {

using certificates::LoginOutcome;
using certificates::TokenLoginState;
using ::testing::HasSubstr;

// One row of the PIN table: the token state and call settings that go in, then the verdict
// expected from pinStep.
struct PinCase {
    const char* what;
    TokenLoginState state;
    PinSource source;
    bool pinFromStandardInput;
    StepOutcome outcome;
    bool tryLogin;
    // Only a part of the detail text, so the rest of the sentence can change without breaking the
    // row.
    const char* detail;
};

TEST(TokenDiagnosisTest, ThePinStepSaysWhereThePinComesFromAndLogsInOnlyWhenItIsSafe) {
    const TokenLoginState plain{.present = true};
    // Rows using plain vary the PIN source and the flag; the later ones set token flags one at a
    // time. The last try sets pinCountLow as well, and there the final-try rule must win: with the
    // same source and flag, a low count alone still allows the login.
    const PinCase cases[] = {
        {"a display", plain, PinSource::Window, false, StepOutcome::Ok, false,
         "na janela do PIN da biblioteca (tela xcb)"},
        {"the setting", plain, PinSource::Setting, false, StepOutcome::Ok, false,
         "lido de KESTREL32_TOKEN_PIN (definida)"},
        {"neither", plain, PinSource::Nowhere, false, StepOutcome::Warning, false,
         "a chamada não tenta o login"},
        {"without --pin-stdin", plain, PinSource::Setting, false, StepOutcome::Ok, false,
         "login não tentado (--pin-stdin"},
        {"with --pin-stdin", plain, PinSource::Setting, true, StepOutcome::Ok, true, "KESTREL32_TOKEN_PIN"},
        {"a locked PIN",
         {.present = true, .pinLocked = true},
         PinSource::Setting,
         true,
         StepOutcome::Failure,
         false,
         "o PIN do token está bloqueado"},
        {"no login needed",
         {.present = true, .loggedIn = true},
         PinSource::Nowhere,
         true,
         StepOutcome::Ok,
         false,
         "o token não pede PIN"},
        {"a PIN pad",
         {.present = true, .pinPad = true},
         PinSource::Nowhere,
         true,
         StepOutcome::Ok,
         false,
         "--pin-stdin não serve a esse leitor"},
        {"a wrong PIN before",
         {.present = true, .pinCountLow = true},
         PinSource::Setting,
         true,
         StepOutcome::Warning,
         true,
         "o token contou PIN errado"},
        {"the last try",
         {.present = true, .pinCountLow = true, .pinFinalTry = true},
         PinSource::Setting,
         true,
         StepOutcome::Warning,
         false,
         "não arrisca a última tentativa"},
    };
    for (const PinCase& pinCase : cases) {
        // The display name goes in for every row, but only the Window source puts it in the text.
        const PinStep step = pinStep(pinCase.state, pinCase.source, "xcb", pinCase.pinFromStandardInput);
        EXPECT_EQ(step.step.name, "PIN") << pinCase.what;
        EXPECT_EQ(step.step.outcome, pinCase.outcome) << pinCase.what;
        EXPECT_EQ(step.tryLogin, pinCase.tryLogin) << pinCase.what;
        EXPECT_THAT(step.step.detail, HasSubstr(pinCase.detail)) << pinCase.what;
        // A fix must be present exactly when the step is not Ok, so no warning or failure leaves
        // the user without advice.
        EXPECT_EQ(step.step.fix.empty(), pinCase.outcome == StepOutcome::Ok) << pinCase.what;
    }
}

TEST(TokenDiagnosisTest, TheLoginOutcomeIsSaidPlainly) {
    const certificates::TokenIdentity token{"/m.so", "TOKEN", "1234", "01"};
    // An empty outcome means that no attempt was made because no PIN arrived, which differs from
    // Failed, where the token was asked and refused.
    const std::pair<std::optional<LoginOutcome>, const char*> cases[] = {
        {LoginOutcome::LoggedIn, "login feito com o PIN da entrada padrão (uma tentativa)"},
        {LoginOutcome::WrongPin, "PIN incorreto (uma tentativa; nenhuma outra foi feita)"},
        {LoginOutcome::PinLocked, "o PIN está bloqueado"},
        {LoginOutcome::TokenRemoved, "O token «TOKEN» (série 1234) foi removido"},
        {LoginOutcome::Failed, "o token recusou o login (uma tentativa)"},
        {std::nullopt, "a entrada padrão não trouxe PIN: login não tentado"},
    };
    for (const auto& [outcome, words] : cases) {
        // A fresh step for each row, because addLoginOutcome appends to the detail; a shared one
        // would still hold the words of earlier rows and could hide a missing text.
        DiagnosisStep step{"PIN", StepOutcome::Ok, "pedido", ""};
        addLoginOutcome(step, outcome, token);
        EXPECT_THAT(step.detail, HasSubstr(words));
        // Only a successful login keeps the Ok that the step came with; every other row must turn
        // it into a Failure.
        EXPECT_EQ(step.outcome, outcome == LoginOutcome::LoggedIn ? StepOutcome::Ok : StepOutcome::Failure)
            << words;
    }
}

}  // namespace
}  // namespace kestrel::cli
