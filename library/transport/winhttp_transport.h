// The transport on WinHTTP, the system's HTTP client for programs and libraries that show no
// dialogs of their own (WinINet's credential and certificate dialogs are for interactive browsers).
#pragma once

#include "transport/transport.h"

namespace kestrel {

class WinHttpTransport final : public Transport {
public:
    explicit WinHttpTransport(TransportSettings settings);
    std::string post(const PostRequest& request) override;

private:
    TransportSettings settings_;
};

}  // namespace kestrel
