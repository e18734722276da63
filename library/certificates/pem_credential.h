// The Linux credential: the certificate with its chain as PEM text, and either the folder store's
// private key as PEM text kept in memory or, for a token row, the reference to the key that stays
// on the token (certificates/token_keys.h loads it). The curl transport installs them in the TLS
// context of one request.
#pragma once

#include <optional>
#include <string>

#include "certificates/certificate.h"

namespace kestrel::certificates {

struct ClientCredential {
    std::string certificateChainPem;        // the certificate first, then the chain that came with it
    std::string privateKeyPem;              // empty for a token's key
    std::optional<TokenIdentity> tokenKey;  // set for a token row: its chain was read from the token
};

}  // namespace kestrel::certificates
