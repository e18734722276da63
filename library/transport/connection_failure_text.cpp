/*
 * Turns curl's result code, OpenSSL's verification result and the TlsDiagnosis gathered during the
 * handshake into the reason shown to the user. connectionFailureText tries the specific causes
 * first: the proxy's refusal, the server's certificate, then the client's certificate, and last a
 * general text chosen by curl code. The helpers for the proxy and the client certificate return
 * nullopt when they cannot explain the failure, which hands it to the next step. Nothing is stored
 * between calls.
 */
#include "transport/connection_failure_text.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <optional>

#include "transport/connection_failure_reasons.h"

namespace kestrel {
namespace {

constexpr std::string_view kClientExpired =
    "O servidor recusou o certificado do cliente porque ele está vencido: renove o certificado digital "
    "e importe o novo no repositório (kestrel certificados importar)";
constexpr std::string_view kClientNotYetValid =
    "O certificado do cliente ainda não está na validade: confira a data e a hora deste computador "
    "ou use o certificado anterior";
constexpr std::string_view kClientRefused =
    "O servidor não aceitou o certificado do cliente: use o certificado digital (e-CNPJ ou e-CPF) da "
    "empresa, emitido por uma autoridade da ICP-Brasil, dentro da validade e não revogado";
constexpr std::string_view kClientMissing =
    "O servidor exige um certificado do cliente e nenhum foi apresentado: informe o índice de um "
    "certificado do repositório, grave DefCertificado.res ou escolha um na janela de seleção";
// The option named here forgives what this text and the next describe: acceptWrongDates lets the
// two date errors through, and the host name check is switched off. An unknown issuer stays
// refused even with it, so kServerIssuer points to the CA file instead.
constexpr std::string_view kServerDates =
    "A data do certificado do servidor é inválida ou expirou: confira a data e a hora deste computador "
    "(bIgnoraCertInvalido aceita esse certificado)";
constexpr std::string_view kServerName =
    "O nome do certificado do servidor não corresponde ao endereço: confira o endereço do serviço "
    "(bIgnoraCertInvalido aceita esse certificado)";
constexpr std::string_view kServerIssuer =
    "A autoridade de certificação do servidor é inválida ou desconhecida: acrescente o certificado "
    "dessa autoridade ao arquivo PEM de KESTREL32_CA_FILE";
constexpr std::string_view kProxyCredentials =
    "O proxy recusou o usuário ou a senha: confira as linhas 2 e 3 de proxy_config.res";

std::string_view serverCertificateReason(long verifyResult) {
    switch (verifyResult) {
        case X509_V_OK:               // the chain passed: the name did not match
        case X509_V_ERR_UNSPECIFIED:  // what the name check leaves behind
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return kServerName;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return kServerDates;
        // Whatever is neither a name nor a date counts as a question of trust, for example a
        // self-signed certificate or a missing issuer.
        default:
            return kServerIssuer;
    }
}

// Where the channel broke once the server had the chance to judge the client: the alert may have
// been read, or lost when the server closed first (TLS 1.3 judges after the client's last
// handshake message, while the request is already going out).
bool brokeDuringTheSecureChannel(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return true;
        default:
            return false;
    }
}

std::optional<std::string_view> clientCertificateReason(CURLcode code, const TlsDiagnosis& tls) {
    // A status line or an accepted certificate rules out the client's certificate as the cause.
    // The curl transport starts each call with clientAccepted true and setUpTls clears it for a
    // new handshake, so a break on a reused connection goes on to the general text.
    if (!brokeDuringTheSecureChannel(code) || tls.serverAnswered || tls.clientAccepted) {
        return std::nullopt;
    }
    // The certificate sent is known here: its dates explain a refusal whether or not the alert
    // arrived, so the text is the same in every run.
    if (tls.presented == PresentedCertificate::Expired &&
        (tls.fatalAlert == -1 || tls.fatalAlert == SSL_AD_CERTIFICATE_EXPIRED ||
         tls.fatalAlert == SSL_AD_BAD_CERTIFICATE || tls.fatalAlert == SSL_AD_CERTIFICATE_UNKNOWN)) {
        // Alerts outside this list keep their own meaning: an expired certificate answered with
        // unknown_ca (48) is not caught here and ends as kClientRefused, while bad_certificate
        // (42) or no alert at all gives this text.
        return kClientExpired;
    }
    if (tls.presented == PresentedCertificate::NotYetValid &&
        (tls.fatalAlert == -1 || tls.fatalAlert == SSL_AD_BAD_CERTIFICATE ||
         tls.fatalAlert == SSL_AD_CERTIFICATE_UNKNOWN)) {
        return kClientNotYetValid;
    }
    switch (tls.fatalAlert) {
        case SSL_AD_CERTIFICATE_EXPIRED:
            return kClientExpired;
        case SSL_AD_CERTIFICATE_REQUIRED:
            return kClientMissing;
        case SSL_AD_BAD_CERTIFICATE:
        case SSL_AD_UNSUPPORTED_CERTIFICATE:
        case SSL_AD_CERTIFICATE_REVOKED:
        case SSL_AD_CERTIFICATE_UNKNOWN:
        case SSL_AD_UNKNOWN_CA:
        case SSL_AD_ACCESS_DENIED:
            return tls.presented == PresentedCertificate::None ? kClientMissing : kClientRefused;
        // handshake_failure (40) also covers causes such as no cipher in common, so it counts as a
        // missing certificate only when the server asked for one and none was presented.
        case SSL_AD_HANDSHAKE_FAILURE:
            if (tls.serverAskedForCertificate && tls.presented == PresentedCertificate::None) {
                return kClientMissing;
            }
            return std::nullopt;
        default:
            break;
    }
    // An alert left over here, such as protocol_version (70), names a cause other than the
    // certificate, so the general text takes over.
    if (tls.fatalAlert != -1) {
        return std::nullopt;
    }
    if (tls.presented == PresentedCertificate::None) {
        return tls.serverAskedForCertificate ? std::optional(kClientMissing) : std::nullopt;
    }
    // The alert was lost (the server closed first) and the server never showed it accepted the
    // certificate: the same text as when the alert arrives, so a run does not depend on timing.
    return kClientRefused;
}

std::optional<std::string> proxyReason(const TlsDiagnosis& tls) {
    if (tls.proxyStatus == 407) {
        return std::string(kProxyCredentials);
    }
    // Tested after 407, which would match here too. A tunnel opened with 200, or the 0 of a call
    // without a proxy, passes both tests.
    if (tls.proxyStatus >= 300) {
        return "O proxy recusou a conexão com o servidor (código " + std::to_string(tls.proxyStatus) +
               "): confira o proxy de proxy_config.res";
    }
    return std::nullopt;
}

std::string_view reason(CURLcode code, long verifyResult) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return failure_reason::kNameNotResolved;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "O nome ou o endereço do servidor proxy não pôde ser resolvido";
        case CURLE_COULDNT_CONNECT:
            return failure_reason::kCannotConnect;
        case CURLE_OPERATION_TIMEDOUT:
            return failure_reason::kTimedOut;
        case CURLE_PEER_FAILED_VERIFICATION:
            return serverCertificateReason(verifyResult);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
            return failure_reason::kSecureChannel;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return failure_reason::kClosedAbnormally;
        // onUploadSeek refuses to rewind once any byte of the body was handed out, and curl
        // reports that refusal with this code.
        case CURLE_SEND_FAIL_REWIND:
            return "A conexão com o servidor foi encerrada sem resposta depois do envio; a mensagem não foi "
                   "reenviada para que não seja processada duas vezes";
        default:
            return failure_reason::kOther;
    }
}

}  // namespace

std::string connectionFailureText(CURLcode code, long verifyResult, const TlsDiagnosis& tls,
                                  std::string_view detail) {
    // The proxy goes first: when it refuses CONNECT there is no handshake with the server, so the
    // other fields cannot explain the failure.
    if (auto proxy = proxyReason(tls)) {
        return *proxy;
    }
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        return std::string(serverCertificateReason(verifyResult));
    }
    if (auto client = clientCertificateReason(code, tls)) {
        return std::string(*client);
    }
    std::string text(reason(code, verifyResult));
    // An empty detail falls back to curl's own text for the code. That text is a static string, so
    // the view stays valid until it is appended.
    std::string_view libraryDetail = detail.empty() ? std::string_view(curl_easy_strerror(code)) : detail;
    return text.append(" (").append(libraryDetail).append(")");
}

}  // namespace kestrel
