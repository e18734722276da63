// The reason part of "<reason> - URL:<url> - SOAPAction:<action>": a plain Portuguese sentence
// for the user, then the HTTP library's own detail in parentheses.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace kestrel {

// verifyResult: OpenSSL's verification result of the server certificate (X509_V_OK when it
// passed, so that a refused host name can be told from a refused chain).
std::string connectionFailureText(CURLcode code, long verifyResult, std::string_view detail);

}  // namespace kestrel
