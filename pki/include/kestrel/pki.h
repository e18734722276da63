// kestrel_pki: a small certificate authority on the OpenSSL 3 API.
//
// Makes keys and X.509 certificates for a local PKI: the simulator's CA and
// server certificate, a taxpayer's client certificate for the demo, and the
// throw-away certificates of the tests. Everything lives in memory until it is
// written out as PEM or PKCS#12.
//
//   auto caKey = kestrel::pki::PrivateKey::generate();
//   auto ca = kestrel::pki::issueSelfSigned({.subject = {.commonName = "Kestrel CA"},
//                                            .usage = kestrel::pki::Usage::CertificateAuthority},
//                                           caKey);
//   auto key = kestrel::pki::PrivateKey::generate();
//   auto server = kestrel::pki::issue({.subject = {.commonName = "127.0.0.1"},
//                                      .ipAddresses = {"127.0.0.1"},
//                                      .usage = kestrel::pki::Usage::Server},
//                                     key, ca, caKey);
//
// Every failure throws kestrel::pki::PkiError with OpenSSL's reason.
#pragma once

#include <openssl/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::pki {

class PkiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A private key (with its public half). Copies share the same key.
class PrivateKey {
public:
    // RSA keys are what the GNRE certificates (ICP-Brasil A1) carry; 2048 bits is their size.
    static PrivateKey generate(int rsaBits = 2048);
    // Reads a PEM private key (PKCS#8 or traditional); password only for an encrypted one.
    static PrivateKey fromPem(std::string_view pem, const std::string& password = {});

    // Unencrypted PKCS#8 PEM ("-----BEGIN PRIVATE KEY-----").
    std::string toPem() const;
    EVP_PKEY* native() const { return key_.get(); }

private:
    explicit PrivateKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

// An X.509 certificate. Copies share the same certificate.
class Certificate {
public:
    static Certificate fromPem(std::string_view pem);
    // Every certificate of a PEM text, in order.
    static std::vector<Certificate> allFromPem(std::string_view pem);
    static Certificate fromNative(X509* certificate);  // takes a new reference; the caller keeps its own

    std::string toPem() const;
    // Subject as one line in RFC 2253 form, e.g. "CN=EMPRESA:12345678000195,O=ICP-Brasil".
    std::string subject() const;
    std::string issuer() const;
    // Serial number in upper-case hexadecimal without leading zeros.
    std::string serialHex() const;
    X509* native() const { return certificate_.get(); }

private:
    explicit Certificate(std::shared_ptr<X509> certificate) : certificate_(std::move(certificate)) {}
    std::shared_ptr<X509> certificate_;
};

// Subject fields. Text is UTF-8. extraFields take any OpenSSL field name or dotted OID
// ("OU", "C", "ST", "L", "serialNumber", "2.16.76.1.3.3"), in the order given.
struct DistinguishedName {
    std::string commonName;
    std::string organization;
    std::vector<std::pair<std::string, std::string>> extraFields;
};

// What the certificate may be used for; sets basicConstraints, keyUsage and extendedKeyUsage.
enum class Usage {
    CertificateAuthority,  // CA:TRUE, keyCertSign and cRLSign
    Server,                // TLS server (serverAuth)
    Client,                // TLS client (clientAuth), as e-CNPJ/e-CPF certificates
    ServerAndClient,
};

struct CertificateRequest {
    DistinguishedName subject;
    std::uint64_t serial = 1;
    // Validity window as offsets from the moment of issue; negative offsets lie in the past,
    // so {-2 days, -1 day} gives an expired certificate and {+1 day, +2 days} one not yet valid.
    std::chrono::seconds notBefore = -std::chrono::hours(1);
    std::chrono::seconds notAfter = std::chrono::hours(24 * 365);
    std::vector<std::string> dnsNames;     // subjectAltName DNS entries
    std::vector<std::string> ipAddresses;  // subjectAltName IP entries ("127.0.0.1", "::1")
    // subjectAltName otherName entries, the value a PrintableString, as ICP-Brasil certificates
    // carry the holder's CNPJ: {"2.16.76.1.3.3", "12ABC34501DE35"}. The value may hold letters,
    // digits, blanks and '.', '/', '-', ':' only.
    std::vector<std::pair<std::string, std::string>> otherNames;
    Usage usage = Usage::Server;
};

// Issues a certificate for subjectKey signed with issuerKey (SHA-256), issuer's name as issuer.
Certificate issue(const CertificateRequest& request, const PrivateKey& subjectKey, const Certificate& issuer,
                  const PrivateKey& issuerKey);
// The same for a key known only by its public half (a key made on a token, which never leaves it).
Certificate issueForPublicKey(const CertificateRequest& request, EVP_PKEY* subjectPublicKey,
                              const Certificate& issuer, const PrivateKey& issuerKey);
// Issues a certificate signed by its own key (a root CA, usually).
Certificate issueSelfSigned(const CertificateRequest& request, const PrivateKey& key);

// The PEM texts of the certificates, concatenated in order (leaf first, then its chain).
std::string toPemChain(const std::vector<Certificate>& certificates);

enum class Pkcs12Encryption {
    Modern,     // AES-256-CBC with PBKDF2 and a SHA-256 MAC (OpenSSL 3's default)
    LegacyRc2,  // RC2-40 certificates, 3DES key, SHA-1 MAC, as older Windows exports; reading
                // such a file needs OpenSSL's "legacy" provider
};

// A PKCS#12 file (DER bytes) holding the key, the certificate and its chain, under password.
std::string toPkcs12(const PrivateKey& key, const Certificate& certificate,
                     const std::vector<Certificate>& chain, const std::string& password,
                     const std::string& friendlyName = {},
                     Pkcs12Encryption encryption = Pkcs12Encryption::Modern);

// Writes bytes to a file, replacing it whole (kestrel/file_replacement.h). A secret file (a key,
// a PKCS#12) gets mode 0600 whatever was there before.
void writeFile(const std::filesystem::path& path, std::string_view bytes, bool secret = false);

}  // namespace kestrel::pki
