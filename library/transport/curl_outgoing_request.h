// The request handed to the before-post hook by the curl transport: headers still editable,
// a client certificate that the TLS set-up presents when the server asks for one.
#pragma once

#include "transport/outgoing_request.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "certificates/pem_identity.h"

namespace kestrel {

// What the TLS set-up presents: the certificate with its chain and the key that signs for it, in
// memory (folder store) or on a token. Requests that present the same PEM text share one decoded
// identity; those of a token row share the token's key object while it stays logged in.
struct ClientIdentity : certificates::PemIdentity {
    // Set for a key on a token: the token it signs on, for the failure text when it is pulled out.
    std::optional<certificates::TokenIdentity> token;
    // The key cannot make an RSA-PSS signature (the token signs only with PKCS#1 v1.5): the TLS
    // set-up then offers only RSA PKCS#1 v1.5 signatures, which TLS 1.3 does not allow.
    bool pkcs1SignaturesOnly = false;
};

class CurlOutgoingRequest final : public OutgoingRequest {
public:
    explicit CurlOutgoingRequest(std::vector<std::pair<std::string, std::string>> headers)
        : headers_(std::move(headers)) {}

    void replaceHeader(std::string_view name, std::string_view value) override;
    // Throws StoreError with a Portuguese text when a token row's token is gone or lacks the key.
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
