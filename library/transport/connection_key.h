// Which kept connections a call may ride on. A connection carries the trust it was checked
// against and the client certificate it presented in its handshake, so a call reuses one only
// when all of these are the same: scheme, host and port; the client certificate; the checks of
// the server certificate (the option to forgive dates and names, and the trusted authorities);
// and the proxy the connection goes through.
#pragma once

#include "settings/proxy_config.h"

#include <openssl/x509.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

struct ConnectionTraits {
    std::string url;
    const X509* clientCertificate = nullptr;  // null: none presented
    bool ignoreInvalidCertificates = false;
    std::uint64_t trustGeneration = 0;
    std::optional<ProxyConfig> proxy;  // none: the proxy of the environment
};

// Equal keys for calls that may share connections, different ones otherwise.
std::string connectionKey(const ConnectionTraits& traits);

}  // namespace kestrel
