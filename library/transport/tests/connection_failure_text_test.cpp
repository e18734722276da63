/*
 * Hands connectionFailureText a curl code, an OpenSSL verify result and a TlsDiagnosis filled in
 * by hand, and checks the Portuguese sentence that comes back; no connection is opened. The first
 * table holds failures whose cause can be told: there the diagnosis or the verify result decides
 * the sentence, so one refusal reads alike whether curl reports a receive, send or connect error.
 * The second holds failures without such a cause, where the caller's detail must follow in
 * parentheses.
 */
#include "transport/connection_failure_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

using namespace kestrel;
using ::testing::StartsWith;

TEST(ConnectionFailureText, SecureChannelFailuresNameTheCauseAndTheFixWithoutRandomDetail) {
    using P = PresentedCertificate;
    struct Case {
        const char* name;
        CURLcode code;
        long verifyResult;
        TlsDiagnosis tls;
        // Compared as a prefix: any advice after these words is free to change without breaking a
        // row.
        const char* start;
    };
    // Members a row doesn't name keep their defaults, so a row without fatalAlert stands for an
    // alert that never arrived. An Expired certificate must give the same sentence with the alert
    // or without it, and the third row shows that the alert is enough even when the certificate is
    // marked Valid. Rows with a verify result other than X509_V_OK concern the server's
    // certificate and carry an empty diagnosis. With proxyStatus, 407 points to the credentials
    // while 403 is reported by its number.
    const Case cases[] = {
        {"expired client, alert read",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_CERTIFICATE_EXPIRED, .presented = P::Expired},
         "O servidor recusou o certificado do cliente porque ele está vencido"},
        {"expired client, alert lost",
         CURLE_SEND_ERROR,
         X509_V_OK,
         {.presented = P::Expired},
         "O servidor recusou o certificado do cliente porque ele está vencido"},
        {"expired client, handshake alert",
         CURLE_SSL_CONNECT_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_CERTIFICATE_EXPIRED, .presented = P::Valid},
         "O servidor recusou o certificado do cliente porque ele está vencido"},
        {"client not yet valid",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_BAD_CERTIFICATE, .presented = P::NotYetValid},
         "O certificado do cliente ainda não está na validade"},
        {"client of an unknown CA",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_UNKNOWN_CA, .presented = P::Valid},
         "O servidor não aceitou o certificado do cliente"},
        {"client refused, alert lost",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.presented = P::Valid},
         "O servidor não aceitou o certificado do cliente"},
        {"no client certificate (TLS 1.3)",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_CERTIFICATE_REQUIRED},
         "O servidor exige um certificado do cliente e nenhum foi apresentado"},
        {"no client certificate (TLS 1.2)",
         CURLE_SSL_CONNECT_ERROR,
         X509_V_OK,
         {.fatalAlert = SSL_AD_HANDSHAKE_FAILURE, .serverAskedForCertificate = true},
         "O servidor exige um certificado do cliente e nenhum foi apresentado"},
        {"no client certificate, alert lost",
         CURLE_GOT_NOTHING,
         X509_V_OK,
         {.serverAskedForCertificate = true},
         "O servidor exige um certificado do cliente e nenhum foi apresentado"},
        {"server certificate expired",
         CURLE_PEER_FAILED_VERIFICATION,
         X509_V_ERR_CERT_HAS_EXPIRED,
         {},
         "A data do certificado do servidor é inválida ou expirou: confira a data e a hora"},
        {"server name",
         CURLE_PEER_FAILED_VERIFICATION,
         X509_V_ERR_HOSTNAME_MISMATCH,
         {},
         "O nome do certificado do servidor não corresponde ao endereço: confira"},
        {"unknown server CA",
         CURLE_PEER_FAILED_VERIFICATION,
         X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
         {},
         "A autoridade de certificação do servidor é inválida ou desconhecida: acrescente o certificado "
         "dessa autoridade ao arquivo PEM de KESTREL32_CA_FILE"},
        {"proxy credentials",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.proxyStatus = 407},
         "O proxy recusou o usuário ou a senha: confira as linhas 2 e 3 de proxy_config.res"},
        {"proxy refusal",
         CURLE_RECV_ERROR,
         X509_V_OK,
         {.proxyStatus = 403},
         "O proxy recusou a conexão com o servidor (código 403)"},
    };
    for (const Case& c : cases) {
        std::string text = connectionFailureText(c.code, c.verifyResult, c.tls, "random detail");
        EXPECT_THAT(text, StartsWith(c.start)) << c.name;
        // Searched in the whole text, not just the start: a detail that varies between runs would
        // make one cause read differently each time.
        EXPECT_EQ(text.find("random detail"), std::string::npos) << c.name;
    }
}

TEST(ConnectionFailureText, OtherFailuresKeepTheLibrarysDetail) {
    using P = PresentedCertificate;
    // No verify result here, since the loop passes X509_V_OK for each row, and the text is
    // compared whole.
    struct Case {
        const char* name;
        CURLcode code;
        TlsDiagnosis tls;
        const char* text;
    };
    // Near misses of the first table. CURLE_RECV_ERROR with a Valid certificate and no alert
    // counts there as a refused client, but clientAccepted turns it into a plain dropped
    // connection; serverAnswered does so even for an Expired one. The last row differs from "no
    // client certificate, alert lost" just by lacking serverAskedForCertificate, so no certificate
    // may be blamed.
    const Case cases[] = {
        {"refused connection",
         CURLE_COULDNT_CONNECT,
         {},
         "Não foi possível estabelecer conexão com o servidor (detail)"},
        {"dropped after the server accepted the client",
         CURLE_RECV_ERROR,
         {.presented = P::Valid, .clientAccepted = true},
         "A conexão com o servidor foi encerrada de forma anormal (detail)"},
        {"dropped after an answer began",
         CURLE_RECV_ERROR,
         {.presented = P::Expired, .serverAnswered = true},
         "A conexão com o servidor foi encerrada de forma anormal (detail)"},
        {"dropped without any client certificate asked",
         CURLE_GOT_NOTHING,
         {},
         "A conexão com o servidor foi encerrada de forma anormal (detail)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(connectionFailureText(c.code, X509_V_OK, c.tls, "detail"), c.text) << c.name;
    }
}
