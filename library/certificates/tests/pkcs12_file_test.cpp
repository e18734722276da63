/*
 * Checks how PKCS#12 files are read and imported into the store. readPkcs12 turns bytes and a
 * password into a certificate, its chain and its private key, here for a modern and an older
 * encryption; importPkcs12File puts the same content into a FolderStore. A shared fixture supplies
 * the certificates, so the result can be compared with what went in. Failures arrive as
 * StoreError, with different texts for a wrong password and for bytes that are not PKCS#12.
 */
#include "certificates/pkcs12_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>
#include <kestrel/testing/test_pki.h>

#include "certificates/pkcs12_import.h"
#include "certificates/store_error.h"

namespace kestrel::certificates {
namespace {

using ::testing::HasSubstr;

struct Pkcs12Fixture {
    // Must stay before client, which this authority issues during construction.
    testing::TestAuthority ca{"Kestrel PKCS12 Test CA"};
    testing::IssuedCertificate client = ca.issueClient("EMPRESA TESTE LTDA:12345678000195");

    std::string file(pki::Pkcs12Encryption encryption, const std::string& password = "s3nh@ longa") const {
        return pki::toPkcs12(client.key, client.certificate, client.chain, password, "empresa", encryption);
    }
};

Pkcs12Fixture& fixture() {
    // Made on first use and then shared, so the files built by different calls all hold the same
    // certificate and key.
    static Pkcs12Fixture made;
    return made;
}

std::string failureOf(std::string_view bytes, const std::string& password) {
    try {
        readPkcs12(bytes, password);
    } catch (const StoreError& error) {
        return error.what();
    }
    return "(no failure)";
}

class Pkcs12EncryptionTest : public ::testing::TestWithParam<pki::Pkcs12Encryption> {};

TEST_P(Pkcs12EncryptionTest, GivesTheCertificateItsChainAndItsKey) {
    Pkcs12Contents contents = readPkcs12(fixture().file(GetParam()), "s3nh@ longa");

    ASSERT_TRUE(contents.certificate);
    // X509_cmp returns 0 for equal certificates, whereas EVP_PKEY_eq below returns 1 for equal
    // keys.
    EXPECT_EQ(X509_cmp(contents.certificate.get(), fixture().client.certificate.native()), 0);
    // The chain does not repeat the client certificate: its one element is the authority's.
    ASSERT_EQ(contents.chain.size(), 1u);
    EXPECT_EQ(X509_cmp(contents.chain[0].get(), fixture().ca.certificate().native()), 0);
    ASSERT_TRUE(contents.privateKey);
    EXPECT_EQ(EVP_PKEY_eq(contents.privateKey.get(), fixture().client.key.native()), 1);
}

INSTANTIATE_TEST_SUITE_P(ModernAndOlderWindowsExports, Pkcs12EncryptionTest,
                         ::testing::Values(pki::Pkcs12Encryption::Modern, pki::Pkcs12Encryption::LegacyRc2));

TEST(Pkcs12FileTest, SaysWhenThePasswordIsWrong) {
    for (pki::Pkcs12Encryption encryption :
         {pki::Pkcs12Encryption::Modern, pki::Pkcs12Encryption::LegacyRc2}) {
        EXPECT_EQ(failureOf(fixture().file(encryption), "outra"), "Senha incorreta para o arquivo PKCS#12.");
    }
}

TEST(Pkcs12FileTest, SaysWhenTheBytesAreNotPkcs12) {
    // No bytes at all, PEM text in place of DER, and a real file cut off after 100 bytes.
    for (std::string bytes : {std::string(), fixture().client.certificate.toPem(),
                              fixture().file(pki::Pkcs12Encryption::Modern).substr(0, 100)}) {
        EXPECT_THAT(failureOf(bytes, "s3nh@ longa"), HasSubstr("não é um certificado PKCS#12"));
    }
}

TEST(Pkcs12ImportTest, AddsTheWholeEntryOrNothing) {
    testing::TemporaryFolder folder;
    FolderStore store(folder.path() / "MY");
    // Lies beside the store folder, not in it, so it does not count in the directory check at the
    // end.
    const std::filesystem::path pfx = folder.path() / "empresa.pfx";
    pki::writeFile(pfx, fixture().file(pki::Pkcs12Encryption::LegacyRc2), true);

    EXPECT_THROW(importPkcs12File(store, pfx, "errada"), StoreError);
    EXPECT_THROW(importPkcs12File(store, folder.path() / "nao-existe.pfx", "s3nh@ longa"), StoreError);
    EXPECT_TRUE(store.entryFiles().empty());

    EXPECT_EQ(importPkcs12File(store, pfx, "s3nh@ longa"), 0u);
    std::vector<StoredCertificate> entries = store.enumerate();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].certificateChainPem, fixture().client.certificateChainPem());
    EXPECT_EQ(entries[0].privateKeyPem, fixture().client.keyPem());

    EXPECT_THROW(importPkcs12File(store, pfx, "s3nh@ longa"), StoreError) << "already there";
    // Walks the directory itself and not entryFiles(), so a leftover under another name would be
    // counted too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(store.folder()), {}), 1)
        << "failed imports leave no file behind";
}

}  // namespace
}  // namespace kestrel::certificates
