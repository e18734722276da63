/*
 * Supplies the certificate, key and chain the TLS server presents, from one of two sources. The
 * state folder path loads or creates a local CA first, then reuses the stored server pair if it
 * still passes its checks against that CA, and otherwise issues and stores a new one. The other
 * path reads files given by the caller and only checks that key and certificate belong together.
 * The functions share no state in memory; what persists between starts is the PEM files.
 */
#include "server_identity.h"

#include <openssl/x509.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gnre_sim {
namespace {

namespace pki = kestrel::pki;
using namespace std::chrono_literals;

constexpr auto kCaLifetime = 24h * 365 * 10;
constexpr auto kServerLifetime = 24h * 365;
constexpr auto kRenewalMargin = 24h;

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("não foi possível ler " + path.string());
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Seconds since the epoch: distinct serials across restarts without keeping a counter.
std::uint64_t freshSerial() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

// The start date must have passed and the end date must lie beyond now plus the margin. With the
// 24 h margin, a certificate with 23 h left fails and one with 25 h left passes. OpenSSL's
// comparisons return 0 for a date they cannot parse, which fails both tests.
bool validFor(const pki::Certificate& certificate, std::chrono::seconds margin) {
    const std::time_t later = std::time(nullptr) + margin.count();
    return X509_cmp_current_time(X509_get0_notBefore(certificate.native())) < 0 &&
           X509_cmp_time(X509_get0_notAfter(certificate.native()), const_cast<std::time_t*>(&later)) > 0;
}

// Checks the signature alone, not names or dates. X509_verify can also return a negative value on
// error, hence the comparison with 1.
bool issuedBy(const pki::Certificate& certificate, const pki::Certificate& ca) {
    return X509_verify(certificate.native(), X509_get0_pubkey(ca.native())) == 1;
}

struct KeyPair {
    pki::Certificate certificate;
    pki::PrivateKey key;
};

KeyPair loadOrCreateCa(const std::filesystem::path& folder) {
    const auto certificateFile = folder / "ca.pem";
    const auto keyFile = folder / "ca.key";
    // One file of the two is enough to take the loading branch, so a missing half makes readText
    // throw. Creating a new CA there would replace the one clients may already trust.
    if (std::filesystem::exists(certificateFile) || std::filesystem::exists(keyFile)) {
        return {pki::Certificate::fromPem(readText(certificateFile)),
                pki::PrivateKey::fromPem(readText(keyFile))};
    }
    auto key = pki::PrivateKey::generate();
    auto certificate = pki::issueSelfSigned(
        {.subject = {.commonName = "gnre-sim CA de teste", .organization = "kestrel (somente para testes)"},
         .serial = freshSerial(),
         .notAfter = kCaLifetime,
         .usage = pki::Usage::CertificateAuthority},
        key);
    pki::writeFile(keyFile, key.toPem(), true);
    pki::writeFile(certificateFile, certificate.toPem());
    return {certificate, key};
}

std::optional<KeyPair> loadUsableServerPair(const std::filesystem::path& folder, const pki::Certificate& ca) {
    const auto certificateFile = folder / "servidor.pem";
    const auto keyFile = folder / "servidor.key";
    // Unlike the CA, half a pair is simply replaced: clients trust the CA, so a new server
    // certificate needs no change on their side.
    if (!std::filesystem::exists(certificateFile) || !std::filesystem::exists(keyFile)) {
        return std::nullopt;
    }
    KeyPair pair{pki::Certificate::fromPem(readText(certificateFile)),
                 pki::PrivateKey::fromPem(readText(keyFile))};
    // The key check catches files from different pairs, for example when a run wrote a new
    // servidor.key and ended before writing servidor.pem.
    if (!issuedBy(pair.certificate, ca) || !validFor(pair.certificate, kRenewalMargin) ||
        X509_check_private_key(pair.certificate.native(), pair.key.native()) != 1) {
        return std::nullopt;
    }
    return pair;
}

KeyPair issueServerPair(const std::filesystem::path& folder, const KeyPair& ca) {
    auto key = pki::PrivateKey::generate();
    auto certificate = pki::issue({.subject = {.commonName = "127.0.0.1", .organization = "gnre-sim"},
                                   .serial = freshSerial(),
                                   .notAfter = kServerLifetime,
                                   .dnsNames = {"localhost"},
                                   .ipAddresses = {"127.0.0.1", "::1"},
                                   .usage = pki::Usage::Server},
                                  key, ca.certificate, ca.key);
    pki::writeFile(folder / "servidor.key", key.toPem(), true);
    pki::writeFile(folder / "servidor.pem", certificate.toPem());
    return {certificate, key};
}

}  // namespace

ServerIdentity identityFromStateFolder(const std::filesystem::path& stateFolder) {
    // The CA comes first because the stored server pair is judged against it and a new one is
    // signed with its key.
    const auto ca = loadOrCreateCa(stateFolder);
    auto server = loadUsableServerPair(stateFolder, ca.certificate);
    const bool issuedNow = !server.has_value();
    if (!server) {
        server = issueServerPair(stateFolder, ca);
    }
    return {server->certificate, server->key, {ca.certificate}, stateFolder / "ca.pem", issuedNow};
}

ServerIdentity identityFromFiles(const std::filesystem::path& certificateFile,
                                 const std::filesystem::path& keyFile) {
    auto certificates = pki::Certificate::allFromPem(readText(certificateFile));
    if (certificates.empty()) {
        throw std::runtime_error(certificateFile.string() + " não contém certificado PEM");
    }
    auto key = pki::PrivateKey::fromPem(readText(keyFile));
    if (X509_check_private_key(certificates.front().native(), key.native()) != 1) {
        throw std::runtime_error("a chave " + keyFile.string() + " não corresponde ao certificado " +
                                 certificateFile.string());
    }
    // The leaf is copied out before the erase, which moves the next certificate to the front. A
    // file holding three certificates gives one leaf and a chain of two.
    auto leaf = certificates.front();
    certificates.erase(certificates.begin());
    return {leaf, key, certificates, std::nullopt, false};
}

}  // namespace gnre_sim
