// Owning handles for the OpenSSL objects the certificate store passes around.
#pragma once

#include <memory>
#include <string>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace kestrel::certificates {

struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct EvpPkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free_all(bio); }
};

using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using EvpPkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyDeleter>;
using BioPtr = std::unique_ptr<BIO, BioDeleter>;

// The text of OpenSSL's most recent error on this thread (empty when none), and clears the queue.
std::string takeOpenSslError();

}  // namespace kestrel::certificates
