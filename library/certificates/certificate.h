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

// Where a token row's certificate lives and which key presents it: a certificate on a smart card
// or USB token (PKCS#11), whose private key never leaves the token. Row identity is the token's
// serial number with the key's ID: the same token plugged into another reader, or listed by
// another module, is still the same row.
struct TokenIdentity {
    std::string modulePath;   // the PKCS#11 module that lists the token
    std::string tokenLabel;   // as the token names itself, blanks at the end cut
    std::string tokenSerial;  // the token's serial number, blanks at the end cut
    std::string keyId;        // CKA_ID of the certificate and its key, in lower-case hexadecimal

    bool sameRowAs(const TokenIdentity& other) const {
        return tokenSerial == other.tokenSerial && keyId == other.keyId;
    }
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
    // A token row: the key stays on the token, which may ask for its PIN before the handshake.
    Certificate(CertificateFields fields, bool hasPrivateKey,
                std::shared_ptr<const ClientCredential> credential, TokenIdentity token)
        : Certificate(std::move(fields), hasPrivateKey, std::move(credential)) {
        token_ = std::make_shared<const TokenIdentity>(std::move(token));
    }

    const CertificateFields& fields() const { return fields_; }
    bool hasPrivateKey() const { return hasPrivateKey_; }
    const std::string& keyProblem() const { return keyProblem_; }
    const ClientCredential* credential() const { return credential_.get(); }
    // Null for a certificate of the store itself (folder or Windows store).
    const TokenIdentity* token() const { return token_.get(); }

private:
    CertificateFields fields_;
    bool hasPrivateKey_;
    std::shared_ptr<const ClientCredential> credential_;
    std::string keyProblem_;
    std::shared_ptr<const TokenIdentity> token_;
};

}  // namespace kestrel::certificates
