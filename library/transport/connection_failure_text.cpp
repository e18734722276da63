#include "transport/connection_failure_text.h"

#include <openssl/x509_vfy.h>

namespace kestrel {
namespace {

std::string_view certificateReason(long verifyResult) {
    switch (verifyResult) {
        case X509_V_OK:               // the chain passed: the name did not match
        case X509_V_ERR_UNSPECIFIED:  // what the name check leaves behind
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return "O nome do certificado do servidor não corresponde ao endereço";
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "A data do certificado do servidor é inválida ou expirou";
        default:
            return "A autoridade de certificação do servidor é inválida ou desconhecida";
    }
}

std::string_view reason(CURLcode code, long verifyResult) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
            return "O nome ou o endereço do servidor não pôde ser resolvido";
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "O nome ou o endereço do servidor proxy não pôde ser resolvido";
        case CURLE_COULDNT_CONNECT:
            return "Não foi possível estabelecer conexão com o servidor";
        case CURLE_OPERATION_TIMEDOUT:
            return "A operação excedeu o tempo limite";
        case CURLE_PEER_FAILED_VERIFICATION:
            return certificateReason(verifyResult);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
            return "Ocorreu um erro de segurança no canal seguro";
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return "A conexão com o servidor foi encerrada de forma anormal";
        default:
            return "Falha na comunicação com o servidor";
    }
}

}  // namespace

std::string connectionFailureText(CURLcode code, long verifyResult, std::string_view detail) {
    std::string text(reason(code, verifyResult));
    std::string_view libraryDetail = detail.empty() ? std::string_view(curl_easy_strerror(code)) : detail;
    return text.append(" (").append(libraryDetail).append(")");
}

}  // namespace kestrel
