// The request handed to the before-post hook by the WinHTTP transport: headers still editable,
// and the request handle that the client certificate's CERT_CONTEXT is set on.
#pragma once

#include "transport/outgoing_request.h"

#include <windows.h>

#include <winhttp.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrel {

class WinHttpOutgoingRequest final : public OutgoingRequest {
public:
    WinHttpOutgoingRequest(HINTERNET request, std::vector<std::pair<std::string, std::string>> headers)
        : request_(request), headers_(std::move(headers)) {}

    void replaceHeader(std::string_view name, std::string_view value) override;
    // Sets the certificate's CERT_CONTEXT on the request (WINHTTP_OPTION_CLIENT_CERT_CONTEXT): the
    // system presents it with its private key wherever the key lives (a non-exportable key, a
    // token), as for every Windows program.
    bool attachClientCertificate(const certificates::Certificate& certificate) override;

    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }
    bool certificateAttached() const { return certificateAttached_; }

private:
    HINTERNET request_;
    std::vector<std::pair<std::string, std::string>> headers_;
    bool certificateAttached_ = false;
};

}  // namespace kestrel
