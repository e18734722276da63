#include "exchange/service_call.h"

#include "answer/payload_extraction.h"
#include "exchange/embedded_message.h"
#include "exchange/envelope.h"
#include "exchange/line_form.h"

#include <string_view>

namespace kestrel {
namespace {

// Our texts are UTF-8 here; the host gets them in its code page. A message holding bytes that
// are not UTF-8 (from outside) goes out as it is.
std::string inCodePage(std::string_view utf8, const AnsiCodePage& codePage) {
    return codePage.fromUtf8(utf8).value_or(std::string(utf8));
}

ServiceResult errorResult(std::string_view utf8, const AnsiCodePage& codePage) {
    return {inCodePage(utf8, codePage), ResultKind::Error};
}

}  // namespace

std::string exchangeFailureText(std::string_view message, const AnsiCodePage& codePage) {
    return inCodePage(kExchangeFailurePrefix, codePage) + inCodePage(message, codePage);
}

ServiceResult resultFromResponse(std::string response, std::string_view marker, bool bRetornoCompleto,
                                 const AnsiCodePage& codePage) {
    // The marker test runs on the raw body, so an escaped payload ("&lt;ns1:...") counts too.
    bool hasMarker = std::string_view(response).find(marker) != std::string_view::npos;
    if (bRetornoCompleto || !hasMarker) {
        return {std::move(response), ResultKind::WholeResponse};
    }
    return {payloadText(std::move(response), marker, codePage), ResultKind::Payload};
}

ServiceResult callService(Service service, const ServiceCallArguments& arguments,
                          const ServiceCallEnvironment& environment) {
    const AnsiCodePage& codePage = *environment.codePage;
    ServiceEndpoints endpoints;
    switch (fncDefineEnderecos(arguments.iUF, arguments.iTipo, environment.hosts, endpoints)) {
        case kTipoDesconhecido:
            return errorResult(kTipoDesconhecidoText, codePage);
        case kUfDesconhecida:
            return errorResult(kUfDesconhecidaText, codePage);
        default:
            break;
    }
    try {
        const ServiceEndpoint& endpoint = endpoints[service];
        PostRequest request;
        request.url = endpoint.url;
        request.soapAction = endpoint.soapAction;
        request.body =
            toCrLfLines(fncMontaEnvelope(endpoint.namespaceUri, arguments.iUF, arguments.sVersaoDados,
                                         embeddedMessage(arguments.sMensagem, codePage)));
        request.ignoreInvalidCertificates = arguments.bIgnoraCertInvalido;
        request.proxy = environment.readProxyConfig();
        request.beforePost = environment.beforePost;
        std::string response = environment.newTransport()->post(request);
        return resultFromResponse(std::move(response), responseMarker(service), arguments.bRetornoCompleto,
                                  codePage);
    } catch (const std::exception& failure) {
        return {exchangeFailureText(failure.what(), codePage), ResultKind::Error};
    }
}

}  // namespace kestrel
