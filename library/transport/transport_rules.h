// The transport's contract where it needs no platform: which answers fail and how every failure
// reads. Both transports (curl_transport.cpp, winhttp_transport.cpp) follow these rules, so a rule
// is changed here once. Pure logic.
#pragma once

#include <string>
#include <string_view>

#include "transport/transport.h"

namespace kestrel {

// ASCII letters compared without case, as HTTP compares header values and schemes.
bool startsWithNoCase(std::string_view text, std::string_view prefix);
bool equalsNoCase(std::string_view a, std::string_view b);

// Throws "Invalid url '<url>' - only supports 'http' and 'https' schemes" for any other scheme.
void checkScheme(const std::string& url);

// The proxy as a proxy list names it: surrounding blanks are separators there, and the first entry of
// a blank-separated list is the one used. Empty when the text holds only blanks.
std::string proxyAddress(std::string_view configured);

// A failure on the road to the server: "<reason> - URL:<url> - SOAPAction:<action>".
TransportError roadFailure(const PostRequest& request, const std::string& reason);

// Statuses of 300 and above fail, except 500: a SOAP fault travels with it and is the answer.
bool isFailureStatus(long status);
// "<status text> (<status>) - '<url>'".
TransportError statusFailure(const std::string& statusText, long status, const std::string& url);

// text/plain and text/html (any case) are no SOAP answer; other types, or none, are taken.
bool isRefusedContentType(std::string_view contentType);
// "Received content of invalid Content-Type setting: <type> - SOAP expects "text/xml"".
TransportError contentTypeFailure(std::string_view contentType);

}  // namespace kestrel
