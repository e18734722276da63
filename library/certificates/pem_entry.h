// The text form of one store entry: PEM blocks of the certificate, its chain, then its private key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "certificates/openssl_handles.h"

namespace kestrel::certificates {

struct PemEntry {
    X509Ptr certificate;         // the first CERTIFICATE block
    std::vector<X509Ptr> chain;  // the CERTIFICATE blocks after it, in file order
    EvpPkeyPtr privateKey;       // the PRIVATE KEY block; null when the entry has none
};

// PEM text of the certificate followed by its chain (what a TLS client presents).
std::string encodeCertificateChain(const X509& certificate, const std::vector<X509Ptr>& chain);

// PKCS#8 PEM text of a private key, unencrypted: the store protects it by file permissions.
std::string encodePrivateKey(EVP_PKEY& key);

// The whole entry text. key may be null.
std::string encodeEntry(const X509& certificate, const std::vector<X509Ptr>& chain, EVP_PKEY* key);

// Reads an entry text. withKey false skips the key block without decoding it. Throws StoreError
// when the text holds no certificate or a block cannot be decoded.
PemEntry parseEntry(std::string_view text, bool withKey);

// Whether the text holds a private key block at all (decoded or not).
bool hasPrivateKeyBlock(std::string_view text);

}  // namespace kestrel::certificates
