// Whether a failed call of the library ended before its request left this machine, read from
// the library's -1 text. The transport names the moment a connection broke with fixed phrases:
// name resolution, a refused TCP connection, a proxy that refused the tunnel, a server
// certificate this machine refused, and a handshake the server refused (the client certificate
// missing or not accepted). Those failures happen before the server could read any request, so
// the request can safely go again. Everything else (time-outs, dropped connections, HTTP errors)
// may have happened after the server read the request. Only the UTF-8 form of the texts (the
// code page kestrel asks the library for) is recognised: any other text counts as "may have
// arrived", the safe side for a batch that must not be sent twice.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::cli {

bool failedBeforeTheRequestLeft(std::string_view resultText);

// The transport's reason when the server asked for a client certificate and none was presented.
inline constexpr std::string_view kNoClientCertificateReason =
    "O servidor exige um certificado do cliente e nenhum foi apresentado: informe o índice de um "
    "certificado do repositório, grave DefCertificado.res ou escolha um na janela de seleção";

// What kestrel adds to that failure: the option that names the certificate when none was given,
// and otherwise that the library said above why the row's certificate was not presented (a
// token's PIN not given or refused, a removed token, a row that does not exist).
std::string noCertificateHint(std::optional<int> certificateIndex);

}  // namespace kestrel::cli
