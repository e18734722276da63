/*
 * Holds the decisions and message texts of the transport as functions without state. The failure
 * builders return a TransportError for the caller to throw, while checkScheme throws its own.
 */
#include "transport/transport_rules.h"

namespace kestrel {
namespace {

// Independent of the locale: bytes outside A to Z, including those of UTF-8 sequences, pass
// unchanged.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(text[i]) != lowerAscii(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // With equal sizes, a matching prefix is the whole text.
    return a.size() == b.size() && startsWithNoCase(a, b);
}

void checkScheme(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
        throw TransportError("Invalid url '" + url + "' - only supports 'http' and 'https' schemes");
    }
}

std::string proxyAddress(std::string_view configured) {
    std::size_t first = configured.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    configured.remove_prefix(first);
    // "  one:8080 two:3128" gives "one:8080"; without a later blank the search returns npos and
    // substr takes the rest.
    return std::string(configured.substr(0, configured.find_first_of(" \t")));
}

TransportError roadFailure(const PostRequest& request, const std::string& reason) {
    return TransportError(reason + " - URL:" + request.url + " - SOAPAction:" + request.soapAction);
}

bool isFailureStatus(long status) {
    // So 302 and 503 fail, while 204 and 500 pass.
    return status >= 300 && status != 500;
}

TransportError statusFailure(const std::string& statusText, long status, const std::string& url) {
    return TransportError(statusText + " (" + std::to_string(status) + ") - '" + url + "'");
}

bool isRefusedContentType(std::string_view contentType) {
    // The whole value is compared, so "text/html; charset=utf-8" is not refused.
    return equalsNoCase(contentType, "text/plain") || equalsNoCase(contentType, "text/html");
}

TransportError contentTypeFailure(std::string_view contentType) {
    return TransportError("Received content of invalid Content-Type setting: " + std::string(contentType) +
                          " - SOAP expects \"text/xml\"");
}

}  // namespace kestrel
