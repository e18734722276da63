// The folder store's credential: the certificate with its chain and its private key, as PEM text
// kept in memory. The curl transport installs them in the TLS context of one request.
#pragma once

#include <string>

#include "certificates/certificate.h"

namespace kestrel::certificates {

struct ClientCredential {
    std::string certificateChainPem;  // the certificate first, then the chain that came with it
    std::string privateKeyPem;
};

}  // namespace kestrel::certificates
