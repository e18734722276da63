// The tokens (smart cards and USB tokens reached through PKCS#11 modules) as a source of client
// certificates: listing what they hold without a PIN, logging in, and handing out the private key
// object that signs on the token. libp11 is the one implementation (libp11_token_keys.cpp); OpenSSL's
// pkcs11 provider can take its place behind this interface.
//
// The state is process-wide: each module is loaded once, and each token keeps one session, logged in
// once and kept while the process uses it. A token that disappeared is dropped at the next listing,
// and comes back as a fresh token when it is plugged in again. In a child made by fork() the
// parent's modules and sessions are never used: the child loads the modules again for itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "certificates/openssl_handles.h"
#include "certificates/token_login.h"

namespace kestrel::certificates {

// A certificate of a token that can authenticate a client: not a CA, with a key of the same CKA_ID.
struct TokenCertificate {
    TokenIdentity identity;
    X509Ptr certificate;
    std::vector<X509Ptr> chain;  // the CA certificates on the same token that issued it, nearest first
    // A private key object with its ID is visible, or the token hides private objects until login
    // and holds the public key of that ID (the private key is then checked once logged in).
    bool keyPresent = false;
};

// A module that could not be used, and why (Portuguese, for the diagnosis).
struct UnusableModule {
    std::string modulePath;
    std::string reason;
};

// The key of a token row, ready to sign on the token.
struct TokenKey {
    EvpPkeyPtr key;
    // Whether the token can make an RSA-PSS signature through this key object (raw RSA on the token,
    // the PSS encoding in OpenSSL). TLS 1.3 signs only with PSS.
    bool signsPss = false;
};

class TokenKeys : public TokenLogin {
public:
    // Every token certificate of every module (token_modules.h), in a stable order: module path,
    // token serial, key ID. Never logs in. Modules that fail to load or answer are left out and
    // reported in unusableModules().
    virtual std::vector<TokenCertificate> certificates() = 0;
    virtual std::vector<UnusableModule> unusableModules() = 0;

    // The key of token's row from the token's session (logged in when the token requires it).
    // Throws StoreError with a Portuguese text when the token was removed ("O token ... foi
    // removido") or holds no such key.
    virtual TokenKey privateKey(const TokenIdentity& token) = 0;
};

// The process's tokens (libp11).
TokenKeys& processTokenKeys();

}  // namespace kestrel::certificates
