// A client's TLS identity decoded from PEM text: the certificate with its chain, and its private
// key. The curl transport presents it when a server asks for a client certificate.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "certificates/openssl_handles.h"

namespace kestrel::certificates {

struct PemIdentity {
    std::vector<X509Ptr> chain;  // the certificate first, then the chain that came with it
    EvpPkeyPtr key;
};

// Every CERTIFICATE block of certificateChainPem in order, and the private key of privateKeyPem
// (PKCS#8 or traditional, unencrypted). Nothing when the text holds no certificate, the key cannot
// be decoded, or the key is not the first certificate's. Leaves OpenSSL's error queue empty.
std::optional<PemIdentity> decodePemIdentity(std::string_view certificateChainPem,
                                             std::string_view privateKeyPem);

// Every CERTIFICATE block of pem in order (a token row's chain, whose key stays on the token).
// Leaves OpenSSL's error queue empty.
std::vector<X509Ptr> decodePemCertificates(std::string_view pem);

}  // namespace kestrel::certificates
