/*
 * Holds the headers and the client identity of one request while the before-post hook may still
 * change them. A certificate arrives either as PEM text, decoded through a one-entry cache shared
 * by the process, or as a chain whose key stays on a token. Both ways end in identity_, which the
 * transport reads once the hook has returned.
 */
#include "transport/curl_outgoing_request.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <mutex>

#include "certificates/pem_credential.h"
#include "certificates/token_keys.h"

namespace kestrel {

void CurlOutgoingRequest::replaceHeader(std::string_view name, std::string_view value) {
    auto sameName = [name](const auto& header) {
        // Sizes are compared first: strncasecmp looks at name.size() characters only, so "Content"
        // would otherwise match "Content-Type".
        return header.first.size() == name.size() &&
               ::strncasecmp(header.first.data(), name.data(), name.size()) == 0;
    };
    auto first = std::find_if(headers_.begin(), headers_.end(), sameName);
    if (first == headers_.end()) {
        headers_.emplace_back(name, value);
        return;
    }
    first->second = value;  // keeps the header's place
    // Later duplicates go, so the name is left with one value.
    headers_.erase(std::remove_if(first + 1, headers_.end(), sameName), headers_.end());
}

namespace {

// The chain read from the token with the token's key object. The token's session is the one the
// certificate hook logged in; the key signs there during the handshake.
std::shared_ptr<const ClientIdentity> identityOnToken(const certificates::ClientCredential& credential) {
    auto identity = std::make_shared<ClientIdentity>();
    identity->chain = certificates::decodePemCertificates(credential.certificateChainPem);
    if (identity->chain.empty()) {
        return nullptr;
    }
    certificates::TokenKey key = certificates::processTokenKeys().privateKey(*credential.tokenKey);
    // Compares the token key with the first certificate of the chain, the one presented as the
    // client's own.
    if (X509_check_private_key(identity->chain.front().get(), key.key.get()) != 1) {
        // A mismatch leaves entries in OpenSSL's error queue for this thread, where a later TLS
        // call could take them for its own.
        ERR_clear_error();
        return nullptr;
    }
    identity->key = std::move(key.key);
    identity->token = credential.tokenKey;
    identity->pkcs1SignaturesOnly = !key.signsPss;
    return identity;
}

// Decoding a key costs more than a whole exchange on a kept connection, and a host presents the
// same certificate call after call: the identity last decoded is used again for the same text.
std::shared_ptr<const ClientIdentity> identityFromPemOnce(std::string_view certificateChainPem,
                                                          std::string_view privateKeyPem) {
    struct LastDecoded {
        std::mutex mutex;
        std::string chainPem;
        std::string keyPem;
        std::shared_ptr<const ClientIdentity> identity;
    };
    static LastDecoded last;
    // Held while decoding too, so concurrent calls with the same text decode it once.
    std::lock_guard lock(last.mutex);
    // One entry only: two certificates used in turn are decoded at each change. A failed decode
    // leaves identity null, so the same text is tried again next time.
    if (!last.identity || last.chainPem != certificateChainPem || last.keyPem != privateKeyPem) {
        // Dropped before decoding, so a failure returns null and not the previous certificate's
        // identity. Requests already holding that one keep it alive through their own shared_ptr.
        last.identity.reset();
        std::optional<certificates::PemIdentity> decoded =
            certificates::decodePemIdentity(certificateChainPem, privateKeyPem);
        if (decoded) {
            auto identity = std::make_shared<ClientIdentity>();
            // Fills only the PEM part; token stays unset and pkcs1SignaturesOnly false, as suits a
            // key in memory.
            static_cast<certificates::PemIdentity&>(*identity) = std::move(*decoded);
            last.identity = std::move(identity);
        }
        last.chainPem = certificateChainPem;
        last.keyPem = privateKeyPem;
    }
    return last.identity;
}

}  // namespace

// Returns false when the certificate carries no credential or its identity cannot be built; an
// identity attached earlier then stays in place.
bool CurlOutgoingRequest::attachClientCertificate(const certificates::Certificate& certificate) {
    const certificates::ClientCredential* credential = certificate.credential();
    if (credential == nullptr) {
        return false;
    }
    if (!credential->tokenKey) {
        return attachClientCertificate(credential->certificateChainPem, credential->privateKeyPem);
    }
    std::shared_ptr<const ClientIdentity> identity = identityOnToken(*credential);
    if (!identity) {
        return false;
    }
    identity_ = std::move(identity);
    return true;
}

bool CurlOutgoingRequest::attachClientCertificate(std::string_view certificateChainPem,
                                                  std::string_view privateKeyPem) {
    std::shared_ptr<const ClientIdentity> identity = identityFromPemOnce(certificateChainPem, privateKeyPem);
    if (!identity) {
        return false;
    }
    identity_ = std::move(identity);
    return true;
}

}  // namespace kestrel
