/*
 * Issues certificates for tests from a certificate authority created on the spot. The server and
 * client methods each describe a request and hand it to a common issue(), which numbers it and
 * signs it with the authority's key. Issued certificates share one key pair, while each authority
 * generates its own.
 */
#include "kestrel/testing/test_pki.h"

namespace kestrel::testing {

// Puts the certificate itself first and its issuers after it, the order in which TLS expects a
// chain to be presented.
std::string IssuedCertificate::certificateChainPem() const {
    std::vector<pki::Certificate> all{certificate};
    all.insert(all.end(), chain.begin(), chain.end());
    return pki::toPemChain(all);
}

// Generated on the first call and kept until the program ends, so the cost of making a key is paid
// once however many certificates are issued.
const pki::PrivateKey& sharedTestKey() {
    static const pki::PrivateKey key = pki::PrivateKey::generate();
    return key;
}

// The certificate is signed with key_, so key_ must be initialized first, which depends on its
// being declared first in the class. The start of validity lies 24 hours back, which leaves room
// for clock differences.
TestAuthority::TestAuthority(std::string commonName)
    : key_(pki::PrivateKey::generate()),
      certificate_(
          pki::issueSelfSigned({.subject = {.commonName = std::move(commonName), .organization = "Kestrel"},
                                .serial = 1,
                                .notBefore = -std::chrono::hours(24),
                                .notAfter = std::chrono::hours(24 * 365),
                                .usage = pki::Usage::CertificateAuthority},
                               key_)) {}

IssuedCertificate TestAuthority::issueServer(const ServerCertificateOptions& options) {
    return issue(
        {.subject = {.commonName = options.dnsNames.empty() ? "127.0.0.1" : options.dnsNames.front()},
         .notBefore = options.notBefore,
         .notAfter = options.notAfter,
         .dnsNames = options.dnsNames,
         .ipAddresses = options.ipAddresses,
         .usage = pki::Usage::Server});
}

IssuedCertificate TestAuthority::issueClient(const std::string& commonName) {
    return issue(
        {.subject = {.commonName = commonName, .organization = "ICP-Brasil", .extraFields = {{"C", "BR"}}},
         .usage = pki::Usage::Client});
}

IssuedCertificate TestAuthority::issue(const pki::CertificateRequest& request) {
    // The request is const, so the serial goes into a copy; the increment gives each certificate
    // of this authority a different number.
    pki::CertificateRequest numbered = request;
    numbered.serial = nextSerial_++;
    const pki::PrivateKey& key = sharedTestKey();
    return {pki::issue(numbered, key, certificate_, key_), key, {certificate_}};
}

}  // namespace kestrel::testing
