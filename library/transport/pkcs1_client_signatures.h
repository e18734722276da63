// A token that signs only with RSA PKCS#1 v1.5 (no raw RSA for OpenSSL's PSS encoding): OpenSSL's
// default client signature algorithms put RSA-PSS first, which such a token cannot make, and the
// handshake fails while signing. Offering only PKCS#1 v1.5 changes what the client signs with, not
// what it accepts from the server. TLS 1.3 allows no PKCS#1 v1.5 signature from a client (OpenSSL
// would leave the certificate out), so such a connection stays at TLS 1.2. A token that can make
// PSS signatures keeps OpenSSL's defaults and TLS 1.3: restricting it would only weaken it.
//
// Shared by the transport and kestrel diagnosticar, which presents a token's key the same way.
#pragma once

#include <openssl/ssl.h>

namespace kestrel {

inline bool signWithPkcs1Only(SSL_CTX* context) {
    return SSL_CTX_set1_client_sigalgs_list(context, "RSA+SHA256:RSA+SHA384:RSA+SHA512") == 1 &&
           SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION) == 1;
}

}  // namespace kestrel
