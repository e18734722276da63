// The request as the before-post hook sees it: headers are in place, no byte of
// the body has been sent yet. The transport hands one to the hook per call.
#pragma once

#include <functional>
#include <string_view>

#include "certificates/certificate.h"

namespace kestrel {

class OutgoingRequest {
public:
    virtual ~OutgoingRequest() = default;

    // Sets the header "name: value", replacing any header of that name (case-insensitive).
    virtual void replaceHeader(std::string_view name, std::string_view value) = 0;

    // Presents this certificate with its private key in the TLS handshake when the server asks
    // for one. Returns false when the transport refuses it (no credential, or one it cannot use).
    virtual bool attachClientCertificate(const certificates::Certificate& certificate) = 0;
};

// Called once per request, after the headers are set and before the body is sent.
using BeforePostHook = std::function<void(OutgoingRequest&)>;

}  // namespace kestrel
