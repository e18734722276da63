// Opening a token row's token: one login at most, none when the question is cancelled, the texts of
// each refusal, and the PIN asked only when the token needs it.
#include "certificate_choice/token_unlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store_test_support.h"

namespace kestrel {
namespace {

using certificates::LoginOutcome;
using certificates::TokenLoginState;
using ::testing::HasSubstr;

// A token that answers from a script and counts the logins tried on it.
class ScriptedToken final : public certificates::TokenLogin {
public:
    // A token that is present and waits for a PIN; tests replace this state or the outcome before
    // calling unlock.
    TokenLoginState state{.present = true};
    LoginOutcome outcome = LoginOutcome::LoggedIn;
    std::vector<std::string> pinsTried;

    TokenLoginState loginState(const certificates::TokenIdentity&) override { return state; }
    LoginOutcome logIn(const certificates::TokenIdentity&, const std::string& pin) override {
        // Recorded before the answer is given, so refused logins count as attempts too.
        pinsTried.push_back(pin);
        return outcome;
    }
    std::vector<certificates::TokenIdentity> removedTokens() override { return {}; }
};

// The tests expect the second and third values as the label and the serial, both in the question
// and in the failure texts.
const certificates::TokenIdentity kToken{"/modulo.so", "TOKEN TESTE", "f293c9091b2cbc67", "01"};

certificates::Certificate tokenRow() {
    certificates::CertificateFields fields;
    // The PIN question must show this name, so the user can see which certificate the PIN is for.
    fields.subjectName = "EMPRESA TOKEN LTDA:11222333000181";
    return certificates::Certificate(fields, true, nullptr, kToken);
}

class TokenUnlockTest : public ::testing::Test {
protected:
    // The text unlockTokenOf failed with; empty when it succeeded.
    std::string unlock() {
        // A cancelled question is caught first and gets a prefix, so a test can tell it from a
        // refused login. Exceptions not derived from runtime_error pass through and fail the test.
        try {
            unlockTokenOf(tokenRow(), token, ui);
            return {};
        } catch (const TokenPinCancelled& cancelled) {
            return std::string("cancelado: ") + cancelled.what();
        } catch (const std::runtime_error& failure) {
            return failure.what();
        }
    }

    ScriptedToken token;
    test::RecordingUserInterface ui;
};

TEST_F(TokenUnlockTest, TheRightPinIsOneLoginWithWhatTheUserTyped) {
    // The script hands the PIN over through its reference parameter, and returning true means that
    // the question was answered.
    ui.pinScript = [](const ui::TokenPinQuestion&, std::string& pin) {
        pin = "4321";
        return true;
    };
    EXPECT_EQ(unlock(), "");
    // Comparing the whole list checks the PIN and also that there was a single attempt.
    EXPECT_EQ(token.pinsTried, std::vector<std::string>{"4321"});
    // Must hold before the question is indexed below.
    ASSERT_EQ(ui.pinQuestions.size(), 1u);
    EXPECT_EQ(ui.pinQuestions[0].certificateName, "EMPRESA TOKEN LTDA:11222333000181");
    EXPECT_EQ(ui.pinQuestions[0].tokenLabel, "TOKEN TESTE");
    EXPECT_EQ(ui.pinQuestions[0].tokenSerial, "f293c9091b2cbc67");
}

TEST_F(TokenUnlockTest, ACancelledQuestionTriesNoLogin) {
    // No pinScript is set, and the recording interface then answers as if the user had cancelled.
    EXPECT_EQ(
        unlock(),
        "cancelado: O PIN do token «TOKEN TESTE» (série f293c9091b2cbc67) não foi informado; nenhum login "
        "foi tentado.");
    EXPECT_TRUE(token.pinsTried.empty());
}

TEST_F(TokenUnlockTest, EachRefusedLoginIsOneAttemptAndItsOwnText) {
    ui.pinScript = [](const ui::TokenPinQuestion&, std::string& pin) {
        pin = "0000";
        return true;
    };
    const struct {
        LoginOutcome outcome;
        const char* text;
    } cases[] = {
        {LoginOutcome::WrongPin,
         "PIN incorreto para o token «TOKEN TESTE» (série f293c9091b2cbc67). Nenhuma nova tentativa foi "
         "feita, "
         "para não bloquear o token; confira o PIN e repita a operação."},
        {LoginOutcome::PinLocked, "O PIN do token «TOKEN TESTE» (série f293c9091b2cbc67) está bloqueado."},
        {LoginOutcome::TokenRemoved, "O token «TOKEN TESTE» (série f293c9091b2cbc67) foi removido."},
        {LoginOutcome::Failed, "O token «TOKEN TESTE» (série f293c9091b2cbc67) recusou o login."},
    };
    for (const auto& refused : cases) {
        // The token is shared by the cases, so attempts are cleared or they would add up. Its
        // state stays ready for a login, so each case reaches logIn and fails there.
        token.pinsTried.clear();
        token.outcome = refused.outcome;
        EXPECT_THAT(unlock(), HasSubstr(refused.text));
        // Exactly one attempt even for a wrong PIN: repeating it unasked could use up the tries
        // the token allows.
        EXPECT_EQ(token.pinsTried.size(), 1u) << refused.text;
    }
}

TEST_F(TokenUnlockTest, WhatTheTokenSaysBeforeAnyQuestion) {
    // The script would answer, so a question asked by mistake would show in the question count
    // instead of ending as a cancellation.
    ui.pinScript = [](const ui::TokenPinQuestion&, std::string& pin) {
        pin = "4321";
        return true;
    };
    // A removed or locked token fails before the user is asked, and one already logged in needs
    // neither question nor login. With a PIN pad there is one login but no question.
    const struct {
        TokenLoginState state;
        const char* failure;  // empty: unlocked
        std::size_t logins;
        std::size_t questions;
    } cases[] = {
        {{.present = false}, "foi removido", 0, 0},
        {{.present = true, .loggedIn = true}, "", 0, 0},
        {{.present = true, .pinLocked = true}, "está bloqueado", 0, 0},
        {{.present = true, .pinPad = true}, "", 1, 0},  // the reader asks for the PIN itself
    };
    for (const auto& given : cases) {
        token.pinsTried.clear();
        ui.pinQuestions.clear();
        token.state = given.state;
        const std::string failure = unlock();
        // Looks at the first character: an empty text means that unlocking must succeed, which
        // needs an exact comparison, because an empty substring matches any failure.
        if (*given.failure) {
            EXPECT_THAT(failure, HasSubstr(given.failure));
        } else {
            EXPECT_EQ(failure, "");
        }
        EXPECT_EQ(token.pinsTried.size(), given.logins) << given.failure;
        EXPECT_EQ(ui.pinQuestions.size(), given.questions) << given.failure;
    }
}

TEST_F(TokenUnlockTest, TheQuestionWarnsWhenTheTokenCountedWrongPins) {
    token.state = {.present = true, .pinCountLow = true, .pinFinalTry = true};
    // The question is cancelled here as well. This shows that the final try alone does not block
    // the token: the user is still asked and decides.
    EXPECT_THAT(unlock(), HasSubstr("nenhum login foi tentado"));
    ASSERT_EQ(ui.pinQuestions.size(), 1u);
    // The two flags travel separately from the token's state to the question: pinCountLow gives
    // fewTriesLeft, and pinFinalTry gives finalTry.
    EXPECT_TRUE(ui.pinQuestions[0].fewTriesLeft);
    EXPECT_TRUE(ui.pinQuestions[0].finalTry);
}

}  // namespace
}  // namespace kestrel
