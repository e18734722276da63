/*
 * Gets a token ready to sign by checking its state, asking for the PIN where the reader has no
 * pad, and making one login attempt. unlockTokenOf drives the sequence, and failOn turns the
 * outcome into a normal return or an exception with the text for the user.
 */
#include "certificate_choice/token_unlock.h"

#include <string>

#include "system/secret_wipe.h"

namespace kestrel {

namespace {

using certificates::LoginOutcome;
using certificates::tokenName;

std::string pinLockedText(const certificates::TokenIdentity& token) {
    return "O PIN do token " + tokenName(token) +
           " está bloqueado. Desbloqueie-o com a ferramenta do fabricante do token e repita a operação.";
}

// The PIN asked of the user, wiped whatever happens to the login.
class AskedPin {
public:
    ~AskedPin() { system::wipeSecret(text); }
    std::string text;
};

void failOn(LoginOutcome outcome, const certificates::TokenIdentity& token) {
    switch (outcome) {
        case LoginOutcome::LoggedIn:
            return;
        case LoginOutcome::WrongPin:
            throw std::runtime_error("PIN incorreto para o token " + tokenName(token) +
                                     ". Nenhuma nova tentativa foi feita, para não bloquear o token; "
                                     "confira o PIN e repita a operação.");
        case LoginOutcome::PinLocked:
            throw std::runtime_error(pinLockedText(token));
        case LoginOutcome::TokenRemoved:
            throw std::runtime_error(certificates::tokenRemovedText(token));
        // Leaves the switch for the throw below it, so LoggedIn is the one outcome that returns
        // normally.
        case LoginOutcome::Failed:
            break;
    }
    throw std::runtime_error("O token " + tokenName(token) + " recusou o login.");
}

}  // namespace

void unlockTokenOf(const certificates::Certificate& chosen, certificates::TokenLogin& tokens,
                   ui::UserInterface& userInterface) {
    // chosen must be a token row: token() is null for a certificate of the store itself, and it is
    // dereferenced here unchecked.
    const certificates::TokenIdentity& token = *chosen.token();
    const certificates::TokenLoginState state = tokens.loginState(token);
    if (!state.present) {
        throw std::runtime_error(certificates::tokenRemovedText(token));
    }
    if (state.loggedIn) {
        return;
    }
    // Tested before the question, so the user is not asked for a PIN that a locked token could not
    // accept.
    if (state.pinLocked) {
        throw std::runtime_error(pinLockedText(token));
    }
    // Declared outside the if so that its destructor wipes the text on each way out: cancellation,
    // an exception from failOn or a normal return. With a PIN pad the text simply stays empty.
    AskedPin pin;
    if (!state.pinPad) {  // a PIN pad's reader asks for the PIN itself during the login
        const ui::TokenPinQuestion question{chosen.fields().subjectName, token.tokenLabel, token.tokenSerial,
                                            state.pinCountLow, state.pinFinalTry};
        if (!userInterface.askTokenPin(question, pin.text)) {
            throw TokenPinCancelled("O PIN do token " + tokenName(token) +
                                    " não foi informado; nenhum login foi tentado.");
        }
    }
    failOn(tokens.logIn(token, pin.text), token);
}

}  // namespace kestrel
