// The verdicts of `kestrel diagnosticar` on a token row (a certificate whose key stays on a smart
// card or USB token): the token itself, and its PIN. Pure logic: what the token says about its PIN
// and where a call would get the PIN come in; the step lines go out.
//
// The diagnosis never logs in on its own: a real token locks after a few wrong PINs. Only with
// --pin-stdin does it make one login attempt, and never when the token says that one more wrong
// PIN locks it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "certificates/token_keys.h"
#include "certificates/token_login.h"
#include "diagnosis.h"

namespace kestrel::cli {

// Where a call of the library would get the PIN from, in this environment.
enum class PinSource {
    Window,   // a display answers: the library's PIN window
    Setting,  // no display, KESTREL32_TOKEN_PIN set (its value is never read here)
    Nowhere,  // no display and no setting: the call makes no login and presents no certificate
};

// The token step of a listed token row: its module, and the token still there.
DiagnosisStep tokenStep(const certificates::TokenIdentity& token, bool present);

// The token step when DefCertificado.res names a token certificate that no token lists now.
DiagnosisStep missingTokenStep(const certificates::TokenIdentity& kept,
                               const std::vector<certificates::UnusableModule>& unusable);

struct PinStep {
    DiagnosisStep step;
    bool tryLogin = false;  // --pin-stdin was given and one attempt is safe and needed
};

// The PIN step before any login. `display` names the display of PinSource::Window.
PinStep pinStep(const certificates::TokenLoginState& state, PinSource source, const std::string& display,
                bool pinFromStandardInput);

// The one login attempt's outcome, added to the PIN step; nullopt: the standard input had no PIN.
void addLoginOutcome(DiagnosisStep& step, std::optional<certificates::LoginOutcome> outcome,
                     const certificates::TokenIdentity& token);

}  // namespace kestrel::cli
