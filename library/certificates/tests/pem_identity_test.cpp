/*
 * Checks that decodePemIdentity turns PEM text into certificates and a matching key, or gives an
 * empty optional when the two cannot be used together. Both outcomes must leave OpenSSL's error
 * queue empty, since it belongs to the thread and a leftover could be taken for the failure of a
 * later call.
 */
#include "certificates/pem_identity.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>
#include <kestrel/testing/test_pki.h>

#include <string>

namespace kestrel::certificates {
namespace {

// Members are initialized in this order, and client is issued by ca, so ca has to stay first.
struct IdentityFixture {
    testing::TestAuthority ca{"Kestrel PEM Identity Test CA"};
    testing::IssuedCertificate client = ca.issueClient("EMPRESA TESTE LTDA:12345678000195");
    pki::PrivateKey otherKey = pki::PrivateKey::generate();
};

// Built on first use and then shared, so the keys are generated once.
IdentityFixture& fixture() {
    static IdentityFixture made;
    return made;
}

std::string encryptedKeyPem(const pki::PrivateKey& key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    char password[] = "s3nh@";
    // The length 5 counts the characters of the password without the terminating zero.
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key.native(), EVP_aes_256_cbc(), password, 5, nullptr, nullptr);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's own buffer, so the text is copied before bio is freed.
    return std::string(data, static_cast<std::size_t>(length));
}

TEST(PemIdentity, KeepsTheCertificateFirstThenItsChainAndTheKey) {
    const testing::IssuedCertificate& client = fixture().client;
    std::optional<PemIdentity> identity = decodePemIdentity(client.certificateChainPem(), client.keyPem());
    ASSERT_TRUE(identity);
    ASSERT_EQ(identity->chain.size(), 2u);
    EXPECT_EQ(X509_cmp(identity->chain[0].get(), client.certificate.native()), 0);
    EXPECT_EQ(X509_cmp(identity->chain[1].get(), fixture().ca.certificate().native()), 0);
    EXPECT_EQ(EVP_PKEY_eq(identity->key.get(), client.key.native()), 1);
    EXPECT_EQ(ERR_peek_error(), 0u);
}

TEST(PemIdentity, TextThatCannotBePresentedGivesNothingAndLeavesNoOpenSslError) {
    const testing::IssuedCertificate& client = fixture().client;
    const std::string chain = client.certificateChainPem();
    const std::string key = client.keyPem();
    struct Case {
        const char* defect;
        std::string chainPem;
        std::string keyPem;
    };
    // Each case spoils one of the two texts and keeps the other valid, so the refusal can only
    // come from the defect named.
    const Case cases[] = {
        {"no certificate at all", "", key},
        {"a key where the certificate belongs", key, key},
        {"a truncated certificate", chain.substr(0, 200), key},
        {"no key", chain, ""},
        {"a truncated key", chain, key.substr(0, key.size() / 2)},
        {"an encrypted key", chain, encryptedKeyPem(client.key)},
        {"the key of another certificate", chain, fixture().otherKey.toPem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defect);
        EXPECT_FALSE(decodePemIdentity(c.chainPem, c.keyPem));
        EXPECT_EQ(ERR_peek_error(), 0u);
    }
}

}  // namespace
}  // namespace kestrel::certificates
