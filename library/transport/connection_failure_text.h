// The reason part of "<reason> - URL:<url> - SOAPAction:<action>": a plain Portuguese sentence
// for the user. Failures of the secure channel (certificates on either side, the proxy) get a
// fixed text naming the likely cause and the fix, the same in every run whatever moment the
// connection broke at; other failures add the HTTP library's own detail in parentheses.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace kestrel {

enum class PresentedCertificate { None, Valid, Expired, NotYetValid };

// What was seen of the handshake, besides curl's result.
struct TlsDiagnosis {
    int fatalAlert = -1;  // the first fatal TLS alert the server sent (its description), -1: none
    bool serverAskedForCertificate = false;  // asked while the client had none to present
    PresentedCertificate presented = PresentedCertificate::None;
    long proxyStatus = 0;         // the proxy's answer to CONNECT, 0: no proxy or no answer
    bool serverAnswered = false;  // a status line of the server arrived
    // The server showed it accepted the client: the TLS 1.2 handshake ended, or a TLS 1.3 server
    // sent its session ticket (it does so only after judging the client's certificate).
    bool clientAccepted = false;
};

// verifyResult: OpenSSL's verification result of the server certificate (X509_V_OK when it
// passed, so that a refused host name can be told from a refused chain).
std::string connectionFailureText(CURLcode code, long verifyResult, const TlsDiagnosis& tls,
                                  std::string_view detail);

}  // namespace kestrel
