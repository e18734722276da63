#include "kestrel/pki.h"

#include <gtest/gtest.h>
#include <kestrel/testing/full_disk.h>
#include <kestrel/testing/temporary_folder.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pki = kestrel::pki;
using namespace std::chrono_literals;

namespace {

struct Authority {
    pki::PrivateKey key = pki::PrivateKey::generate();
    pki::Certificate certificate =
        pki::issueSelfSigned({.subject = {.commonName = "Kestrel Test CA", .organization = "Kestrel"},
                              .serial = 1,
                              .notAfter = 24h * 3650,
                              .usage = pki::Usage::CertificateAuthority},
                             key);
};

const Authority& authority() {
    static const Authority instance;
    return instance;
}

const pki::PrivateKey& leafKey() {
    static const pki::PrivateKey key = pki::PrivateKey::generate();
    return key;
}

// Verifies against the authority as a TLS peer would, at the current time; returns the X509_V_* code.
int verify(const pki::Certificate& certificate, int purpose) {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, authority().certificate.native());
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    X509_STORE_CTX_init(context, store, certificate.native(), nullptr);
    X509_STORE_CTX_set_purpose(context, purpose);
    X509_verify_cert(context);
    int error = X509_STORE_CTX_get_error(context);
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    return error;
}

pki::Certificate issueLeaf(pki::CertificateRequest request) {
    return pki::issue(request, leafKey(), authority().certificate, authority().key);
}

}  // namespace

TEST(Pki, ServerCertificateVerifiesForItsNamesOnly) {
    auto server = issueLeaf({.subject = {.commonName = "127.0.0.1"},
                             .serial = 0x1234ABCD,
                             .dnsNames = {"localhost"},
                             .ipAddresses = {"127.0.0.1", "::1"},
                             .usage = pki::Usage::Server});
    EXPECT_EQ(verify(server, X509_PURPOSE_SSL_SERVER), X509_V_OK);
    EXPECT_NE(verify(server, X509_PURPOSE_SSL_CLIENT), X509_V_OK);
    EXPECT_EQ(X509_check_ip_asc(server.native(), "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(server.native(), "::1", 0), 1);
    EXPECT_EQ(X509_check_host(server.native(), "localhost", 0, 0, nullptr), 1);
    EXPECT_NE(X509_check_host(server.native(), "example.org", 0, 0, nullptr), 1);
    EXPECT_EQ(server.serialHex(), "1234ABCD");
    EXPECT_EQ(server.issuer(), "CN=Kestrel Test CA,O=Kestrel");
    EXPECT_EQ(X509_check_ca(authority().certificate.native()), 1);
    EXPECT_EQ(X509_check_ca(server.native()), 0);
}

TEST(Pki, ClientCertificateCarriesCnpjAndFreeFields) {
    auto client = issueLeaf({.subject = {.commonName = "EMPRESA TESTE LTDA:12345678000195",
                                         .organization = "ICP-Brasil",
                                         .extraFields = {{"C", "BR"}, {"OU", "Certificado PJ A1"}}},
                             .serial = 7,
                             .usage = pki::Usage::Client});
    EXPECT_EQ(verify(client, X509_PURPOSE_SSL_CLIENT), X509_V_OK);
    EXPECT_EQ(client.subject(),
              "CN=EMPRESA TESTE LTDA:12345678000195,O=ICP-Brasil,OU=Certificado PJ A1,C=BR");
}

TEST(Pki, ValidityWindowIsRelativeToNow) {
    auto expired = issueLeaf({.subject = {.commonName = "expired"}, .notBefore = -48h, .notAfter = -24h});
    auto future = issueLeaf({.subject = {.commonName = "future"}, .notBefore = 24h, .notAfter = 48h});
    EXPECT_EQ(verify(expired, X509_PURPOSE_SSL_SERVER), X509_V_ERR_CERT_HAS_EXPIRED);
    EXPECT_EQ(verify(future, X509_PURPOSE_SSL_SERVER), X509_V_ERR_CERT_NOT_YET_VALID);
}

TEST(Pki, UnknownIssuerIsNotTrusted) {
    auto otherKey = pki::PrivateKey::generate();
    auto other = pki::issueSelfSigned(
        {.subject = {.commonName = "Other CA"}, .usage = pki::Usage::CertificateAuthority}, otherKey);
    auto leaf = pki::issue({.subject = {.commonName = "leaf"}}, leafKey(), other, otherKey);
    EXPECT_EQ(verify(leaf, X509_PURPOSE_SSL_SERVER), X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
}

TEST(Pki, IssuingWithAKeyThatIsNotTheIssuersFails) {
    EXPECT_THROW(pki::issue({.subject = {.commonName = "x"}}, leafKey(), authority().certificate, leafKey()),
                 pki::PkiError);
}

TEST(Pki, PemRoundTrips) {
    auto leaf = issueLeaf({.subject = {.commonName = "pem"}, .serial = 99});
    std::string chain = pki::toPemChain({leaf, authority().certificate});
    auto read = pki::Certificate::allFromPem(chain);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].subject(), "CN=pem");
    EXPECT_EQ(read[1].subject(), authority().certificate.subject());
    EXPECT_EQ(pki::Certificate::fromPem(chain).serialHex(), "63");

    std::string keyPem = leafKey().toPem();
    EXPECT_EQ(keyPem.rfind("-----BEGIN PRIVATE KEY-----", 0), 0u);
    EXPECT_EQ(X509_check_private_key(leaf.native(), pki::PrivateKey::fromPem(keyPem).native()), 1);
    EXPECT_THROW(pki::Certificate::fromPem("not a certificate"), pki::PkiError);
}

TEST(Pki, Pkcs12OpensWithItsPasswordOnly) {
    auto leaf = issueLeaf({.subject = {.commonName = "EMPRESA:12345678000195"}, .usage = pki::Usage::Client});
    for (auto encryption : {pki::Pkcs12Encryption::Modern, pki::Pkcs12Encryption::LegacyRc2}) {
        std::string der =
            pki::toPkcs12(leafKey(), leaf, {authority().certificate}, "s3nh@", "empresa", encryption);
        auto bytes = reinterpret_cast<const unsigned char*>(der.data());
        PKCS12* bundle = d2i_PKCS12(nullptr, &bytes, static_cast<long>(der.size()));
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(PKCS12_verify_mac(bundle, "errada", -1), 0);
        EVP_PKEY* key = nullptr;
        X509* certificate = nullptr;
        STACK_OF(X509)* chain = nullptr;
        ASSERT_EQ(PKCS12_parse(bundle, "s3nh@", &key, &certificate, &chain), 1);
        EXPECT_EQ(pki::Certificate::fromNative(certificate).subject(), "CN=EMPRESA:12345678000195");
        EXPECT_EQ(X509_check_private_key(certificate, key), 1);
        ASSERT_EQ(sk_X509_num(chain), 1);
        EXPECT_EQ(pki::Certificate::fromNative(sk_X509_value(chain, 0)).subject(),
                  "CN=Kestrel Test CA,O=Kestrel");
        EVP_PKEY_free(key);
        X509_free(certificate);
        sk_X509_pop_free(chain, X509_free);
        PKCS12_free(bundle);
    }
}

TEST(Pki, SecretFilesAreReadableByTheOwnerOnly) {
    auto folder = std::filesystem::temp_directory_path() / ("kestrel_pki_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto keyFile = folder / "key.pem";
    pki::writeFile(keyFile, "old", false);
    ASSERT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::others_read);
    pki::writeFile(keyFile, leafKey().toPem(), true);
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::ifstream in(keyFile);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), leafKey().toPem());
    EXPECT_THROW(pki::writeFile(folder / "missing" / "x.pem", "x"), pki::PkiError);
    std::filesystem::remove_all(folder);
}

// The CA's key and certificate are replaced whole or not at all: a full disk keeps the old ones.
TEST(Pki, AFileThatCannotBeWrittenWholeKeepsTheOldOne) {
    kestrel::testing::FullDisk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const std::string oldKey = leafKey().toPem();
    const auto keyFile = disk.write("ca.key", oldKey);
    disk.fill();
    EXPECT_THROW(pki::writeFile(keyFile, std::string(8000, 'k'), true), pki::PkiError);
    EXPECT_EQ(kestrel::testing::readFile(keyFile), oldKey);
}
