// What kestrel enviar reads from the library's failure texts: built here by the transport's own
// text functions, so a reworded text of the library fails this test instead of locking a batch
// that never left (or, worse, sending twice one that may have arrived).
#include "failure_before_sending.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "exchange/service_call.h"
#include "transport/connection_failure_text.h"

namespace kestrel::cli {
namespace {

// Wraps a reason as a failed exchange reaches the command: the library's prefix, the reason
// directly after it, then the URL and SOAPAction. The tail matters, because
// failedBeforeTheRequestLeft has to recognise a reason that is followed by other text, so
// comparing whole strings would not do.
std::string libraryText(const std::string& reason) {
    return std::string(kExchangeFailurePrefix) + reason +
           " - URL:https://gnre.invalid/gnreWS/services/GnreLoteRecepcao - SOAPAction:"
           "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao";
}

// The transport's wording is the only link between the two sides: connectionFailureText turns a
// row into text, and failedBeforeTheRequestLeft must place it from that text alone, without seeing
// the curl code.
TEST(FailureBeforeSending, EveryTransportFailureIsPlacedBeforeOrAfterTheRequestLeft) {
    // The three middle fields are the arguments of connectionFailureText, and what only labels a
    // failed row. beforeTheRequest is true where the batch cannot have left; false also covers the
    // doubtful cases, since treating those as unsent could send a batch twice.
    struct Case {
        const char* what;
        CURLcode code;
        long verifyResult;
        TlsDiagnosis tls;
        bool beforeTheRequest;
    };
    // A const object without an initializer compiles only while the fields of TlsDiagnosis have
    // defaults of their own. The rows that name just some fields rely on the same defaults for the
    // rest.
    const TlsDiagnosis none;
    // The curl code alone does not decide. CURLE_RECV_ERROR is expected true with a valid
    // certificate presented, but false once clientAccepted is set as well, and false again when no
    // certificate was asked for. A new row for such a code therefore needs its TLS state chosen
    // with care.
    const Case cases[] = {
        {"name not resolved", CURLE_COULDNT_RESOLVE_HOST, X509_V_OK, none, true},
        {"proxy name not resolved", CURLE_COULDNT_RESOLVE_PROXY, X509_V_OK, none, true},
        {"connection refused", CURLE_COULDNT_CONNECT, X509_V_OK, none, true},
        {"server CA unknown", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
         none, true},
        {"server certificate expired", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED, none,
         true},
        {"server name mismatch", CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_HOSTNAME_MISMATCH, none, true},
        {"handshake failed", CURLE_SSL_CONNECT_ERROR, X509_V_OK, none, true},
        {"client certificate required",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_CERTIFICATE_REQUIRED},
         true},
        {"client certificate missing, server asked",
         CURLE_SSL_CONNECT_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_HANDSHAKE_FAILURE, .serverAskedForCertificate = true},
         true},
        {"client certificate refused",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_UNKNOWN_CA, .presented = PresentedCertificate::Valid},
         true},
        {"client certificate refused, alert lost",
         CURLE_SEND_ERROR,
         X509_V_OK,
         {.presented = PresentedCertificate::Valid},
         true},
        {"client certificate expired",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.presented = PresentedCertificate::Expired},
         true},
        {"client certificate not yet valid",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.presented = PresentedCertificate::NotYetValid},
         true},
        {"proxy refused the credentials", CURLE_COULDNT_CONNECT, X509_V_OK, {.proxyStatus = 407}, true},
        {"proxy refused the tunnel", CURLE_COULDNT_CONNECT, X509_V_OK, {.proxyStatus = 403}, true},
        {"dropped after the server accepted the client",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.presented = PresentedCertificate::Valid, .clientAccepted = true},
         false},
        {"dropped after the server answered", CURLE_GOT_NOTHING, X509_V_OK, {.serverAnswered = true}, false},
        {"dropped, no certificate asked", CURLE_RECV_ERROR, X509_V_OK, none, false},
        {"timed out", CURLE_OPERATION_TIMEDOUT, X509_V_OK, none, false},
        {"closed after the body went out", CURLE_SEND_FAIL_REWIND, X509_V_OK, none, false},
        {"partial answer", CURLE_PARTIAL_FILE, X509_V_OK, none, false},
    };
    for (const auto& c : cases) {
        const auto text = libraryText(connectionFailureText(c.code, c.verifyResult, c.tls, ""));
        // EXPECT lets the remaining rows run after a mismatch, and the message prints the text
        // that was misread, which is what a rewording changes.
        EXPECT_EQ(failedBeforeTheRequestLeft(text), c.beforeTheRequest) << c.what << ": " << text;
    }
}

// These reasons are written out as literals instead of coming from connectionFailureText, so a
// change to their wording has to be repeated here by hand.
TEST(FailureBeforeSending, TheTransportsOwnTextsTellTheMomentToo) {
    // The three timeouts share the opening "A operação excedeu o tempo limite (" and differ only
    // inside the bracket: no connection in 60 s is true, while 30 s without data or 300 s in total
    // is false. Matching the shared opening alone would misplace some of them.
    const std::pair<std::string, bool> cases[] = {
        {libraryText("A operação excedeu o tempo limite (conexão não estabelecida em 60 s; "
                     "KESTREL32_CONNECT_TIMEOUT)"),
         true},
        {libraryText("A operação excedeu o tempo limite (nenhum dado do servidor em 30 s; "
                     "KESTREL32_RECEIVE_TIMEOUT)"),
         false},
        {libraryText("A operação excedeu o tempo limite (a troca passou de 300 s; KESTREL32_TOTAL_TIMEOUT)"),
         false},
        {libraryText("Não foi possível ler os certificados de KESTREL32_CA_FILE (/tmp/ca.pem: No such file)"),
         true},
        {libraryText("Não foi possível iniciar a comunicação HTTP"), true},
        {std::string(kExchangeFailurePrefix) +
             "Invalid url 'ftp://x' - only supports 'http' and 'https' schemes",
         true},
        {std::string(kExchangeFailurePrefix) + "Internal Server Error (502) - 'https://gnre.invalid/x'",
         false},
        {std::string(kExchangeFailurePrefix) +
             "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\"",
         false},
        // A phrase of an early failure inside another text is not that failure.
        {std::string(kExchangeFailurePrefix) +
             "Bad Gateway: Não foi possível estabelecer conexão com o servidor ( (502) - 'https://x'",
         false},
        // The reason must stand at the start of the message, after the library's own prefix.
        {"Não foi possível estabelecer conexão com o servidor (Couldn't connect)", false},
        {"<?xml version=\"1.0\"?><ns1:TRetLote_GNRE/>", false},
    };
    for (const auto& [text, before] : cases) {
        // The rows carry no label, so the text itself identifies the one that failed.
        EXPECT_EQ(failedBeforeTheRequestLeft(text), before) << text;
    }
}

}  // namespace
}  // namespace kestrel::cli
