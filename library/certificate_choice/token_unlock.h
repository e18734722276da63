// Opening a token row's token before its key signs the handshake: the user is asked for the PIN
// once (the user interface's question, or KESTREL32_TOKEN_PIN when headless) and the token gets
// exactly one login attempt with it. A real token locks after a few wrong PINs, so nothing here
// ever tries again on its own; a cancelled question makes no attempt at all. The PIN is wiped as
// soon as the token has had it and never reaches a message, a log or the call trace.
#pragma once

#include <stdexcept>

#include "certificates/certificate.h"
#include "certificates/token_login.h"
#include "ui/user_interface.h"

namespace kestrel {

// The user cancelled the PIN question (or no PIN could be asked): the certificate is not presented.
class TokenPinCancelled : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes sure the token of chosen (a token row) is logged in: nothing to do when its session already
// is, or the token needs no login. Throws TokenPinCancelled, or std::runtime_error with the
// Portuguese text of a wrong PIN, a locked PIN, a removed token or a refused login.
void unlockTokenOf(const certificates::Certificate& chosen, certificates::TokenLogin& tokens,
                   ui::UserInterface& userInterface);

}  // namespace kestrel
