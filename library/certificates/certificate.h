// A certificate of the current user's personal store, as the library uses it: the fields the
// selection dialog shows, and an opaque credential that the platform's transport presents in the
// TLS handshake. No type of a TLS or crypto library crosses this seam, so the dialog's logic, the
// certificate hook and their tests are the same on every platform.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::certificates {

struct CertificateFields {
    std::vector<std::uint8_t> serialOctets;  // content octets of the DER INTEGER, as stored
    std::string subjectName;                 // UTF-8; common name, or organization when that is empty
    std::string issuerName;                  // UTF-8; same rule
    std::chrono::system_clock::time_point notBefore;
    std::chrono::system_clock::time_point notAfter;
};

// What the platform's transport needs to present a certificate with its private key. Each
// platform's store defines it (certificates/pem_credential.h, certificates/windows_credential.h)
// and only that platform's transport reads it.
struct ClientCredential;

class Certificate {
public:
    // credential: null when the certificate cannot be presented (no key, or a refused one).
    // keyProblem: why a key that the store holds is not used; empty otherwise.
    Certificate(CertificateFields fields, bool hasPrivateKey,
                std::shared_ptr<const ClientCredential> credential, std::string keyProblem = {})
        : fields_(std::move(fields)),
          hasPrivateKey_(hasPrivateKey),
          credential_(std::move(credential)),
          keyProblem_(std::move(keyProblem)) {}

    const CertificateFields& fields() const { return fields_; }
    bool hasPrivateKey() const { return hasPrivateKey_; }
    const std::string& keyProblem() const { return keyProblem_; }
    const ClientCredential* credential() const { return credential_.get(); }

private:
    CertificateFields fields_;
    bool hasPrivateKey_;
    std::shared_ptr<const ClientCredential> credential_;
    std::string keyProblem_;
};

}  // namespace kestrel::certificates
