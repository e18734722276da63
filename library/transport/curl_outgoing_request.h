// The request handed to the before-post hook by the curl transport: headers still editable,
// a client certificate that the TLS set-up presents when the server asks for one.
#pragma once

#include "transport/outgoing_request.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "certificates/pem_identity.h"

namespace kestrel {

// What the TLS set-up presents. Requests that present the same PEM text share one decoded identity.
using ClientIdentity = certificates::PemIdentity;

class CurlOutgoingRequest final : public OutgoingRequest {
public:
    explicit CurlOutgoingRequest(std::vector<std::pair<std::string, std::string>> headers)
        : headers_(std::move(headers)) {}

    void replaceHeader(std::string_view name, std::string_view value) override;
    bool attachClientCertificate(const certificates::Certificate& certificate) override;
    // The same from PEM text: the certificate first, then its chain; and its key.
    bool attachClientCertificate(std::string_view certificateChainPem, std::string_view privateKeyPem);

    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    const ClientIdentity* identity() const { return identity_.get(); }  // null until one is attached

private:
    std::vector<std::pair<std::string, std::string>> headers_;
    std::shared_ptr<const ClientIdentity> identity_;
};

}  // namespace kestrel
