#include "service_call.h"

#include "envelope.h"
#include "extraction.h"
#include "line_form.h"
#include "response_decoding.h"

#include <string.h>

#include <cstring>
#include <memory>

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

// The real service sends its payload as markup ("<ns1:TRetLote_GNRE ..."); some answers carry
// it escaped inside another element ("&lt;ns1:TRetLote_GNRE ..."). The first marker tells which.
EntityRows entityRowsFor(std::string_view response, std::string_view marker) {
    std::size_t position = response.find(marker);
    bool markup = position != std::string_view::npos && position > 0 && response[position - 1] == '<';
    return markup ? EntityRows::AccentsOnly : EntityRows::All;
}

}  // namespace

std::string exchangeFailureText(std::string_view message, const AnsiCodePage& codePage) {
    // The parts are converted separately, so a message that is not valid UTF-8 goes out raw
    // without keeping the prefix from being converted.
    return inCodePage(kExchangeFailurePrefix, codePage) + inCodePage(message, codePage);
}

std::string payloadText(std::string_view response, std::string_view marker, const AnsiCodePage& codePage) {
    EntityRows rows = entityRowsFor(response, marker);
    if (codePage.isSingleByte()) {
        // Decoded into a scratch buffer that nobody needs zeroed, then the cut copied once.
        auto buffer = std::make_unique_for_overwrite<char[]>(response.size() + kDecodingSlack);
        char* end = decodeToSingleBytePage(response, codePage, buffer.get(), rows);
        std::string_view element =
            cutElement(std::string_view(buffer.get(), end ? end - buffer.get() : 0), marker);
        std::string text;
        text.reserve(kPayloadDeclaration.size() + element.size());
        text.append(kPayloadDeclaration).append(element);
        return text;
    }
    std::string decoded = fncDecodificaResposta(response, codePage, rows);
    std::string_view element = cutElement(decoded, marker);
    std::string text;
    text.reserve(kPayloadDeclaration.size() + element.size());
    text.append(kPayloadDeclaration).append(element);
    return text;
}

ServiceResult resultFromResponse(std::string response, std::string_view marker, bool bRetornoCompleto,
                                 const AnsiCodePage& codePage) {
    // The marker test runs on the raw body, so an escaped payload ("&lt;ns1:...") counts too.
    bool hasMarker = ::memmem(response.data(), response.size(), marker.data(), marker.size()) != nullptr;
    if (bRetornoCompleto || !hasMarker) {
        return {std::move(response), ResultKind::WholeResponse};
    }
    return {payloadText(response, marker, codePage), ResultKind::Payload};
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
        request.body = toCrLfLines(fncMontaEnvelope(endpoint.namespaceUri, arguments.iUF,
                                                    arguments.sVersaoDados, arguments.sMensagem));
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
