// A refused TLS handshake, closed so that the client can read why.
//
// A TLS 1.3 client sends its certificate (or none), its Finished and at once its request, before
// it learns whether the server took its certificate. When the server refuses, its alert ("certificate
// required", "unknown CA") goes out, and the HTTP layer closes the socket with the client's
// Finished and request still unread: the system then answers with a reset instead of an orderly
// end, and a client that writes or reads after the reset reports a broken connection ("Send
// failure: Broken pipe", "getpeername() failed") instead of the alert. Half-closing right after
// the alert and reading what the client still sends, until it closes or a second passes, lets the
// alert arrive and the client give its own reason.
#pragma once

#include <openssl/ssl.h>

#include <chrono>

namespace gnre_sim {

inline constexpr std::chrono::milliseconds kRefusalLinger{1000};

// Called from the TLS info callback: after a fatal alert written during a handshake, ends the
// sending side and drains the client's bytes for at most `linger`.
void lingerAfterRefusal(const SSL& ssl, int where, int alert,
                        std::chrono::milliseconds linger = kRefusalLinger);

}  // namespace gnre_sim
