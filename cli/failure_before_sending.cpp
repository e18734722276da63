#include "failure_before_sending.h"

#include <algorithm>
#include <array>

namespace kestrel::cli {
namespace {

constexpr std::string_view kTransmissionFailure =
    "-1 ERRO: Exception disparada durante transmissão. Mensagem: ";
constexpr std::string_view kUrlPart = " - URL:";

// Reasons the transport gives whole, without a detail of the HTTP library.
constexpr std::array<std::string_view, 9> kWholeReasons = {
    "Não foi possível iniciar a comunicação HTTP",
    // the server's certificate, refused by this machine before the handshake ended
    "A data do certificado do servidor é inválida ou expirou: confira a data e a hora deste computador "
    "(bIgnoraCertInvalido aceita esse certificado)",
    "O nome do certificado do servidor não corresponde ao endereço: confira o endereço do serviço "
    "(bIgnoraCertInvalido aceita esse certificado)",
    "A autoridade de certificação do servidor é inválida ou desconhecida: acrescente o certificado "
    "dessa autoridade ao arquivo PEM de KESTREL32_CA_FILE",
    // the client's certificate, refused by the server in the handshake
    "O servidor recusou o certificado do cliente porque ele está vencido: renove o certificado digital "
    "e importe o novo no repositório (kestrel certificados importar)",
    "O certificado do cliente ainda não está na validade: confira a data e a hora deste computador "
    "ou use o certificado anterior",
    "O servidor não aceitou o certificado do cliente: use o certificado digital (e-CNPJ ou e-CPF) da "
    "empresa, emitido por uma autoridade da ICP-Brasil, dentro da validade e não revogado",
    kNoClientCertificateReason,
    // the proxy's answer to the tunnel request
    "O proxy recusou o usuário ou a senha: confira as linhas 2 e 3 de proxy_config.res",
};

// Reasons followed by a detail: the HTTP library's words, a file name, a limit or a status code.
constexpr std::array<std::string_view, 9> kReasonsWithDetail = {
    "Invalid url '",
    "Não foi possível ler os certificados confiáveis do sistema (",
    "Não foi possível ler os certificados de KESTREL32_CA_FILE (",
    "A operação excedeu o tempo limite (conexão não estabelecida em ",
    "O nome ou o endereço do servidor não pôde ser resolvido (",
    "O nome ou o endereço do servidor proxy não pôde ser resolvido (",
    "Não foi possível estabelecer conexão com o servidor (",
    "Ocorreu um erro de segurança no canal seguro (",
    "O proxy recusou a conexão com o servidor (código ",
};

// "<reason> - URL:<url> - SOAPAction:<action>": the reason alone.
std::string_view reasonOf(std::string_view message) {
    const auto url = message.find(kUrlPart);
    return url == std::string_view::npos ? message : message.substr(0, url);
}

}  // namespace

std::string noCertificateHint(std::optional<int> certificateIndex) {
    if (!certificateIndex || *certificateIndex == -1) {
        return "informe o certificado com --certificado N (N: a linha em kestrel certificados listar)";
    }
    return "o certificado da linha " + std::to_string(*certificateIndex) +
           " não foi apresentado; o motivo está acima, nas mensagens da kestrel32 (num token: o PIN não "
           "informado ou recusado, o token removido)";
}

bool failedBeforeTheRequestLeft(std::string_view text) {
    if (!text.starts_with(kTransmissionFailure)) {
        return false;
    }
    const auto reason = reasonOf(text.substr(kTransmissionFailure.size()));
    const auto whole = [&](std::string_view known) { return reason == known; };
    const auto begins = [&](std::string_view known) { return reason.starts_with(known); };
    return std::ranges::any_of(kWholeReasons, whole) || std::ranges::any_of(kReasonsWithDetail, begins);
}

}  // namespace kestrel::cli
