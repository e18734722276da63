// Logging in to a token (smart card or USB token) before its key signs the handshake. Kept apart
// from the key loading (token_keys.h) so that the certificate hook's logic and its tests hold no
// TLS or PKCS#11 type.
//
// A real token locks after a few wrong PINs, so whoever holds this interface logs in at most once
// per call and never tries a PIN again on its own.
#pragma once

#include <string>
#include <vector>

#include "certificates/certificate.h"

namespace kestrel::certificates {

// What the token says about its PIN, read without logging in.
struct TokenLoginState {
    bool present = false;      // the token still answers in a slot of its module
    bool loggedIn = false;     // this process's session with the token is logged in already
    bool pinCountLow = false;  // a wrong PIN was given since the last right one (CKF_USER_PIN_COUNT_LOW)
    bool pinFinalTry = false;  // one more wrong PIN locks the token (CKF_USER_PIN_FINAL_TRY)
    bool pinLocked = false;    // the PIN is locked (CKF_USER_PIN_LOCKED)
    bool pinPad = false;       // the reader reads the PIN itself (CKF_PROTECTED_AUTHENTICATION_PATH)
};

enum class LoginOutcome {
    LoggedIn,      // logged in now, or it already was
    WrongPin,      // the token refused the PIN (counts against its tries)
    PinLocked,     // the token refuses any PIN now
    TokenRemoved,  // the token is no longer there
    Failed,        // any other refusal of the module
};

class TokenLogin {
public:
    virtual ~TokenLogin() = default;

    // Never logs in and never throws: a token that is gone reads as not present.
    virtual TokenLoginState loginState(const TokenIdentity& token) = 0;
    // One login attempt with pin (ignored on a PIN pad, where the reader asks for it). The caller
    // wipes its copy of the PIN afterwards; this keeps none beyond what the module keeps.
    virtual LoginOutcome logIn(const TokenIdentity& token, const std::string& pin) = 0;
    // The tokens this process listed that were gone at the latest listing (keyId empty), so that a
    // choice that names no row any more can say the token was removed.
    virtual std::vector<TokenIdentity> removedTokens() = 0;
};

// How a token is named to the user: «label» (série S).
inline std::string tokenName(const TokenIdentity& token) {
    return "«" + token.tokenLabel + "» (série " + token.tokenSerial + ")";
}

// The text of a call whose token is gone.
inline std::string tokenRemovedText(const TokenIdentity& token) {
    return "O token " + tokenName(token) + " foi removido. Conecte-o de novo e repita a operação.";
}

}  // namespace kestrel::certificates
