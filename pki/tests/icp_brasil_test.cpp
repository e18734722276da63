#include "kestrel/icp_brasil.h"

#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <optional>
#include <string>

#include "kestrel/pki.h"

namespace pki = kestrel::pki;

namespace {

using X509Pointer = std::unique_ptr<X509, decltype(&X509_free)>;

// Certificates whose extensions are built from OpenSSL's configuration syntax, unsigned: the
// readers look at names only, and this reaches encodings the issuer never writes.
X509Pointer certificateWith(const std::string& commonName, const std::string& altNames) {
    X509Pointer certificate(X509_new(), &X509_free);
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    if (!commonName.empty()) {
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.data()),
                                   static_cast<int>(commonName.size()), -1, 0);
    }
    if (!altNames.empty()) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, nullptr, certificate.get(), nullptr, nullptr, 0);
        X509_EXTENSION* extension =
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, altNames.c_str());
        EXPECT_NE(extension, nullptr) << altNames;
        if (extension) {
            X509_add_ext(certificate.get(), extension, -1);
            X509_EXTENSION_free(extension);
        }
    }
    return certificate;
}

struct Case {
    const char* commonName;
    const char* altNames;
    std::optional<std::string> cnpj;
    bool namesTaxpayer;
};

TEST(IcpBrasil, TheAlternativeNameComesFirstAndTheCommonNameSecond) {
    const Case cases[] = {
        {"EMPRESA LTDA:11222333000181", "otherName:2.16.76.1.3.3;PRINTABLESTRING:12ABC34501DE35",
         "12ABC34501DE35", true},
        {"EMPRESA LTDA:11222333000181", "otherName:2.16.76.1.3.3;OCTETSTRING:00000000E08G12",
         "00000000E08G12", true},
        {"EMPRESA LTDA:11222333000181", "otherName:2.16.76.1.3.3;UTF8:12abc34501de35", "12ABC34501DE35",
         true},
        {"EMPRESA LTDA:12ABC34501DE35", "", "12ABC34501DE35", true},
        {"RAZÃO SOCIAL:11222333000181", "DNS:empresa.example", "11222333000181", true},
        {"EMPRESA LTDA:12.ABC.345/01DE-35", "", "12ABC34501DE35", true},
        // A field that holds no CNPJ by form gives way to the common name.
        {"EMPRESA LTDA:11222333000181", "otherName:2.16.76.1.3.3;PRINTABLESTRING:123", "11222333000181",
         true},
        {"EMPRESA LTDA", "otherName:2.16.76.1.3.3;PRINTABLESTRING:12ABC34501DE3X", std::nullopt, false},
        // e-CPF: the holder's data (birth date, CPF, ...) in 2.16.76.1.3.1, or the CPF in the name.
        {"FULANO DE TAL", "otherName:2.16.76.1.3.1;PRINTABLESTRING:01011980529982247250000000000",
         std::nullopt, true},
        {"FULANO DE TAL:52998224725", "", std::nullopt, true},
        {"servidor.example", "DNS:servidor.example", std::nullopt, false},
        {"", "", std::nullopt, false},
        {"EMPRESA:1122233300018", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commonName) + " | " + c.altNames);
        const auto certificate = certificateWith(c.commonName, c.altNames);
        EXPECT_EQ(pki::cnpjOfCertificate(*certificate), c.cnpj);
        EXPECT_EQ(pki::namesTaxpayer(*certificate), c.namesTaxpayer);
    }
}

TEST(IcpBrasil, AnIssuedCertificateCarriesTheCnpjAsAPrintableString) {
    const auto key = pki::PrivateKey::generate();
    const auto certificate =
        pki::issueSelfSigned({.subject = {.commonName = "EMPRESA DE TESTE LTDA:12ABC34501DE35"},
                              .otherNames = {{pki::kIcpBrasilCnpjOid, "12ABC34501DE35"}},
                              .usage = pki::Usage::Client},
                             key);
    auto* names = static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(certificate.native(), NID_subject_alt_name, nullptr, nullptr));
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(sk_GENERAL_NAME_num(names), 1);
    const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, 0);
    ASSERT_EQ(name->type, GEN_OTHERNAME);
    EXPECT_EQ(name->d.otherName->value->type, V_ASN1_PRINTABLESTRING);
    GENERAL_NAMES_free(names);
    EXPECT_EQ(pki::cnpjOfCertificate(*certificate.native()), "12ABC34501DE35");

    for (const char* unsafe : {"12ABC,DNS:evil", "1;2", ""}) {
        EXPECT_THROW(pki::issueSelfSigned({.subject = {.commonName = "X"},
                                           .otherNames = {{pki::kIcpBrasilCnpjOid, unsafe}},
                                           .usage = pki::Usage::Client},
                                          key),
                     pki::PkiError)
            << unsafe;
    }
}

TEST(IcpBrasil, CnpjOfACommonName) {
    EXPECT_EQ(pki::cnpjOfCommonName("EMPRESA LTDA:12345678000195"), "12345678000195");
    EXPECT_EQ(pki::cnpjOfCommonName("A:B:12ABC34501DE35"), "12ABC34501DE35");
    EXPECT_EQ(pki::cnpjOfCommonName("12ABC34501DE35"), std::nullopt);  // no colon: not the e-CNPJ form
    EXPECT_EQ(pki::cnpjOfCommonName("EMPRESA LTDA:"), std::nullopt);
}

}  // namespace
