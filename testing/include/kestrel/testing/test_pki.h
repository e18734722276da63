// Throw-away certificates for tests, made when the tests run (never committed with fixed dates).
//
//   kestrel::testing::TestAuthority ca;                       // a self-signed test CA
//   auto server = ca.issueServer();                           // valid for 127.0.0.1, ::1 and localhost
//   auto expired = ca.issueServer({.notBefore = -48h, .notAfter = -24h});
//   auto client = ca.issueClient("EMPRESA TESTE LTDA:12345678000195");
//   std::string caPem = ca.certificatePem();                  // what a client trusts
#pragma once

#include <kestrel/pki.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::testing {

struct IssuedCertificate {
    pki::Certificate certificate;
    pki::PrivateKey key;
    std::vector<pki::Certificate> chain;  // the issuing CA; empty for a self-signed one

    // The certificate followed by its chain, as PEM (what a TLS peer presents).
    std::string certificateChainPem() const;
    std::string keyPem() const { return key.toPem(); }
};

struct ServerCertificateOptions {
    std::vector<std::string> dnsNames = {"localhost"};
    std::vector<std::string> ipAddresses = {"127.0.0.1", "::1"};
    std::chrono::seconds notBefore = -std::chrono::hours(1);
    std::chrono::seconds notAfter = std::chrono::hours(24);
};

class TestAuthority {
public:
    explicit TestAuthority(std::string commonName = "Kestrel Test CA");

    const pki::Certificate& certificate() const { return certificate_; }
    const pki::PrivateKey& key() const { return key_; }
    std::string certificatePem() const { return certificate_.toPem(); }

    // A TLS server certificate; the defaults suit a server on loopback, valid from an hour ago for a day.
    IssuedCertificate issueServer(const ServerCertificateOptions& options = {});
    // A TLS client certificate with the given common name (e-CNPJ style "NAME:CNPJ" welcome).
    IssuedCertificate issueClient(const std::string& commonName);
    // Anything else. Serial numbers are given in issue order (2, 3, ...), whatever the request says.
    IssuedCertificate issue(const pki::CertificateRequest& request);

private:
    pki::PrivateKey key_;
    pki::Certificate certificate_;
    std::uint64_t nextSerial_ = 2;
};

// One RSA key shared by every test certificate of the process: generating keys is the slow part.
const pki::PrivateKey& sharedTestKey();

}  // namespace kestrel::testing
