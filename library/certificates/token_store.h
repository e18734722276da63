// The token rows of the personal store: each token certificate that can authenticate a client
// (token_keys.h: not a CA, a key of the same ID), listed without a PIN, as a Certificate whose credential
// refers to the key on the token. Its chain is the certificate and the CA certificates found beside it on the
// token.
#pragma once

#include "certificates/certificate_store.h"
#include "certificates/token_keys.h"

namespace kestrel::certificates {

// The token certificates that make rows, in row order: those whose key is on the token. What the
// store lists and what the tools number (kestrel certificados listar, kestrel diagnosticar).
std::vector<TokenCertificate> tokenRows(TokenKeys& tokens);

class TokenStore final : public CertificateStore {
public:
    explicit TokenStore(TokenKeys& tokens) : tokens_(tokens) {}

    // In token_keys' order (module path, token serial, key ID). Never throws for a module or a
    // token that cannot be read: it just lists nothing of it.
    std::vector<Certificate> certificates() const override;

private:
    TokenKeys& tokens_;
};

// The rows of first, then those of second: the folder store's rows keep their numbers whether
// a token is plugged in or not.
class RowsThenRows final : public CertificateStore {
public:
    RowsThenRows(std::unique_ptr<CertificateStore> first, std::unique_ptr<CertificateStore> second)
        : first_(std::move(first)), second_(std::move(second)) {}

    std::vector<Certificate> certificates() const override;
    // Lists second only when row is past first's rows.
    std::vector<Certificate> certificatesThrough(std::size_t row) const override;

private:
    std::unique_ptr<CertificateStore> first_;
    std::unique_ptr<CertificateStore> second_;
};

}  // namespace kestrel::certificates
