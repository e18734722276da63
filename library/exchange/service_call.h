// One complete exchange with a service: check the parameters, build the envelope, post it,
// and turn the answer into the result text that the exports hand back.
#pragma once

#include "exchange/endpoints.h"
#include "exchange/service.h"
#include "settings/proxy_config.h"
#include "text/ansi_code_page.h"
#include "transport/transport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr std::string_view kTipoDesconhecidoText =
    "-3 ERRO: Valor do parâmetro iTipo desconhecido pela kestrel32.dll";
inline constexpr std::string_view kUfDesconhecidaText =
    "-4 ERRO: Valor do parâmetro iUF desconhecido pela kestrel32.dll";
inline constexpr std::string_view kExchangeFailurePrefix =
    "-1 ERRO: Exception disparada durante transmissão. Mensagem: ";

struct ServiceCallArguments {
    std::string_view sMensagem;
    int iUF = 0;
    int iTipo = 0;
    std::string_view sVersaoDados;
    bool bRetornoCompleto = false;
    bool bIgnoraCertInvalido = false;
};

enum class ResultKind {
    Payload,        // declaration + cut element, in the ANSI code page
    WholeResponse,  // the body as the service sent it (asked for, or no marker in it)
    Error,          // "-<n> ERRO: ...", in the ANSI code page
};

struct ServiceResult {
    std::string text;
    ResultKind kind;
};

// What a call needs from outside; the exports give the real ones, tests their own.
struct ServiceCallEnvironment {
    GnreHosts hosts;
    std::shared_ptr<const AnsiCodePage> codePage;
    std::function<std::unique_ptr<Transport>()> newTransport;
    std::function<std::optional<ProxyConfig>()> readProxyConfig;
    BeforePostHook beforePost;
};

// Never throws for a failed exchange: every failure ends as the "-1 ERRO" text.
ServiceResult callService(Service service, const ServiceCallArguments& arguments,
                          const ServiceCallEnvironment& environment);

// The result for a response body: the whole body when asked for or when the marker is absent,
// otherwise the declaration followed by the element cut from the decoded body.
ServiceResult resultFromResponse(std::string response, std::string_view marker, bool bRetornoCompleto,
                                 const AnsiCodePage& codePage);

// "-1 ERRO: Exception disparada durante transmissão. Mensagem: " + message, in the code page.
std::string exchangeFailureText(std::string_view message, const AnsiCodePage& codePage);

}  // namespace kestrel
