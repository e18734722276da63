#include "certificates/pem_identity.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <climits>

namespace kestrel::certificates {

namespace {

BioPtr readOnlyBio(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
        return nullptr;  // BIO_new_mem_buf takes an int; no PEM entry comes near this
    }
    return BioPtr(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

std::vector<X509Ptr> certificatesOf(std::string_view pem) {
    std::vector<X509Ptr> certificates;
    BioPtr bio = readOnlyBio(pem);
    if (!bio) {
        return certificates;
    }
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        certificates.emplace_back(certificate);
    }
    return certificates;  // the read past the last block reports "no start line": the caller clears it
}

EvpPkeyPtr privateKeyOf(std::string_view pem) {
    BioPtr bio = readOnlyBio(pem);
    if (!bio) {
        return nullptr;
    }
    // An empty passphrase rather than a prompt: an encrypted key fails instead of asking a terminal.
    char noPassphrase[] = "";
    return EvpPkeyPtr(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, noPassphrase));
}

std::optional<PemIdentity> decode(std::string_view certificateChainPem, std::string_view privateKeyPem) {
    PemIdentity identity{certificatesOf(certificateChainPem), nullptr};
    if (identity.chain.empty()) {
        return std::nullopt;
    }
    identity.key = privateKeyOf(privateKeyPem);
    if (!identity.key || X509_check_private_key(identity.chain.front().get(), identity.key.get()) != 1) {
        return std::nullopt;
    }
    return identity;
}

}  // namespace

std::optional<PemIdentity> decodePemIdentity(std::string_view certificateChainPem,
                                             std::string_view privateKeyPem) {
    std::optional<PemIdentity> identity = decode(certificateChainPem, privateKeyPem);
    ERR_clear_error();
    return identity;
}

std::vector<X509Ptr> decodePemCertificates(std::string_view pem) {
    std::vector<X509Ptr> certificates = certificatesOf(pem);
    ERR_clear_error();
    return certificates;
}

}  // namespace kestrel::certificates
