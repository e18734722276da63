// The transport on libcurl (OpenSSL back end).
#pragma once

#include "transport/transport.h"

namespace kestrel {

class CurlTransport final : public Transport {
public:
    explicit CurlTransport(TransportSettings settings);
    std::string post(const PostRequest& request) override;

private:
    TransportSettings settings_;
};

}  // namespace kestrel
