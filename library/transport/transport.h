// The HTTP transport as the service calls see it: one object per call, one POST, the whole
// response body back. Implementations keep the behaviour the host programs rely on:
//   - headers "Content-Type: text/xml; charset="utf-8"" and "SOAPAction: "<action>"", then the
//     before-post hook (which may replace them and attach a client certificate), then the body;
//   - status 500 is read like a success (a SOAP fault's body is an answer); any other status of
//     300 or above fails with "<status text> (<code>) - '<url>'";
//   - a Content-Type of exactly "text/plain" or "text/html" (any case, no parameters) fails with
//     "Received content of invalid Content-Type setting: <value> - SOAP expects "text/xml"";
//   - a failed connection or send fails with "<reason> - URL:<url> - SOAPAction:<action>";
//   - the body comes back byte for byte, never decoded.
#pragma once

#include "settings/library_settings.h"
#include "settings/proxy_config.h"
#include "transport/outgoing_request.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace kestrel {

// A failed exchange; what() is the message for the host (UTF-8).
class TransportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PostRequest {
    std::string url;
    std::string soapAction;
    std::string body;
    // Accept a server certificate whose dates or host name are wrong; an unknown issuer stays refused.
    bool ignoreInvalidCertificates = false;
    // Without one, the system's proxy settings apply (the usual proxy environment variables).
    std::optional<ProxyConfig> proxy;
    BeforePostHook beforePost;
    // Told the HTTP status of the answer, whatever it is, before the status is judged (the trace).
    std::function<void(long status)> statusObserver;
};

class Transport {
public:
    virtual ~Transport() = default;
    // Blocks until the whole body has been read; throws TransportError.
    virtual std::string post(const PostRequest& request) = 0;
};

// The platform's transport (libcurl here); a fresh one for every call.
std::unique_ptr<Transport> createTransport(const TransportSettings& settings);

}  // namespace kestrel
