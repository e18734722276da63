/*
 * Checks what is read out of a certificate: the name shown for a subject or issuer, the serial
 * number's octets and the validity window. The name cases build an X509_NAME entry by entry and
 * hand it straight to displayName; the other tests issue real certificates and go through
 * readCertificateFields. The last common name decides; if it is absent or empty the last
 * organization is shown, and with neither the text is empty.
 */
#include "certificates/certificate_fields.h"

#include <gtest/gtest.h>
#include <kestrel/testing/test_pki.h>

namespace kestrel::certificates {
namespace {

using namespace std::chrono_literals;

struct NameCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> attributes;  // in the order they are stored
    std::string shown;
};

class DisplayNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DisplayNameTest, ShowsTheLastCommonNameOrElseTheLastOrganization) {
    X509_NAME* name = X509_NAME_new();
    for (const auto& [field, value] : GetParam().attributes) {
        // Position -1 with set 0 appends the entry as an RDN of its own, so displayName meets the
        // attributes in the order of the case. The explicit length lets an empty value be added as
        // an entry of length 0.
        ASSERT_EQ(X509_NAME_add_entry_by_txt(name, field.c_str(), V_ASN1_UTF8STRING,
                                             reinterpret_cast<const unsigned char*>(value.data()),
                                             static_cast<int>(value.size()), -1, 0),
                  1);
    }
    // An empty last CN does not send the search back to an earlier one: with O "Receita", CN
    // "PRIMEIRO" and CN "" the result is "Receita".
    EXPECT_EQ(displayName(*name), GetParam().shown);
    X509_NAME_free(name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayNameTest,
    ::testing::Values(
        NameCase{
            "CommonName", {{"O", "ICP-Brasil"}, {"CN", "EMPRESA:12345678000195"}}, "EMPRESA:12345678000195"},
        NameCase{"OrganizationWithoutCommonName", {{"C", "BR"}, {"O", "Receita"}}, "Receita"},
        NameCase{"EmptyCommonName", {{"O", "Receita"}, {"CN", ""}}, "Receita"},
        NameCase{"LastCommonNameCounts", {{"CN", "PRIMEIRO"}, {"CN", "ÚLTIMO"}}, "ÚLTIMO"},
        NameCase{"LastCommonNameEmpty", {{"O", "Receita"}, {"CN", "PRIMEIRO"}, {"CN", ""}}, "Receita"},
        NameCase{"LastOrganizationCounts", {{"O", "AC Raiz"}, {"O", "AC Final"}}, "AC Final"},
        NameCase{"Neither", {{"C", "BR"}, {"OU", "RFB e-CNPJ A1"}}, ""}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return param.param.title; });

pki::Certificate issueWithSerial(std::uint64_t serial) {
    const pki::PrivateKey& key = testing::sharedTestKey();
    return pki::issueSelfSigned({.subject = {.commonName = "EMISSOR"}, .serial = serial}, key);
}

TEST(CertificateFieldsTest, SerialOctetsAreTheStoredIntegerContent) {
    // The octets come highest first. 0x01 has its top bit clear, so nothing is put in front of it,
    // unlike 0x80 below.
    EXPECT_EQ(readCertificateFields(*issueWithSerial(0x01A2FF).native()).serialOctets,
              (std::vector<std::uint8_t>{0x01, 0xA2, 0xFF}));
    // DER keeps a positive number positive with a leading zero octet.
    EXPECT_EQ(readCertificateFields(*issueWithSerial(0x80).native()).serialOctets,
              (std::vector<std::uint8_t>{0x00, 0x80}));
}

TEST(CertificateFieldsTest, ReadsNamesAndTheValidityWindow) {
    testing::TestAuthority ca("AC TESTE");
    testing::IssuedCertificate client = ca.issue({.subject = {.commonName = "EMPRESA:12345678000195"},
                                                  .notBefore = -2h,
                                                  .notAfter = 72h,
                                                  .usage = pki::Usage::Client});

    const auto before = std::chrono::system_clock::now();
    CertificateFields fields = readCertificateFields(*client.certificate.native());
    EXPECT_EQ(fields.subjectName, "EMPRESA:12345678000195");
    EXPECT_EQ(fields.issuerName, "AC TESTE");
    EXPECT_NEAR(std::chrono::duration<double>(fields.notAfter - fields.notBefore).count(),
                (74h).count() * 3600.0, 1);
    // The certificate was issued shortly before this clock reading, so slightly less than 72 hours
    // remain; the 60 seconds absorb that delay.
    EXPECT_NEAR(std::chrono::duration<double>(fields.notAfter - before).count(), (72h).count() * 3600.0, 60);
}

}  // namespace
}  // namespace kestrel::certificates
