/*
 * Issues throwaway certificates from a test authority and checks which warnings
 * certificateWarnings returns for each at the current time. Each case changes one property of an
 * otherwise acceptable client certificate, so a warning can be traced to that property. Expected
 * texts are matched by their opening words only.
 */
#include "certificate_warnings.h"

#include <kestrel/icp_brasil.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/pki.h>
#include <kestrel/testing/test_pki.h>

#include <chrono>

namespace kestrel::cli {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(CertificateWarningsTest, NamesWhatTheServiceWouldRefuse) {
    testing::TestAuthority ca("AC KESTREL TESTE");
    // The issued certificate is a temporary that lasts until the whole return expression ends, so
    // it outlives the call that reads its native handle.
    auto warningsFor = [&](pki::CertificateRequest request) {
        return certificateWarnings(*ca.issue(request).certificate.native(), std::time(nullptr));
    };
    const pki::DistinguishedName company{.commonName = "EMPRESA LTDA:11222333000181"};
    EXPECT_THAT(warningsFor({.subject = company, .usage = pki::Usage::Client}), IsEmpty());
    // Eleven digits after the colon, a CPF, are accepted just as the fourteen of a CNPJ are.
    EXPECT_THAT(
        warningsFor({.subject = {.commonName = "FULANO DE TAL:12345678901"}, .usage = pki::Usage::Client}),
        IsEmpty())
        << "an e-CPF";
    // ElementsAre with one matcher demands exactly one warning, so a validity window that closed
    // 24 hours ago must not trigger others as well.
    EXPECT_THAT(
        warningsFor({.subject = company, .notBefore = -48h, .notAfter = -24h, .usage = pki::Usage::Client}),
        ElementsAre(StartsWith("o certificado venceu em ")));
    EXPECT_THAT(
        warningsFor({.subject = company, .notBefore = 24h, .notAfter = 48h, .usage = pki::Usage::Client}),
        ElementsAre(StartsWith("o certificado só vale a partir de ")));
    EXPECT_THAT(warningsFor({.subject = company, .usage = pki::Usage::Server}),
                ElementsAre(StartsWith("o certificado não é de autenticação de cliente")));
    EXPECT_THAT(warningsFor({.subject = {.commonName = "EMPRESA LTDA"}, .usage = pki::Usage::Client}),
                ElementsAre(StartsWith("o certificado não traz CNPJ nem CPF")));
    // A colon followed by digits is not enough: "123" has neither 11 nor 14 characters, so it
    // warns like a name with no number.
    EXPECT_THAT(warningsFor({.subject = {.commonName = "EMPRESA LTDA:123"}, .usage = pki::Usage::Client}),
                ElementsAre(StartsWith("o certificado não traz CNPJ nem CPF")));
}

TEST(CertificateWarningsTest, AnAlphanumericCnpjInTheNameOrTheAlternativeNameIsACnpj) {
    testing::TestAuthority ca("AC KESTREL TESTE");
    auto warningsFor = [&](pki::CertificateRequest request) {
        return certificateWarnings(*ca.issue(request).certificate.native(), std::time(nullptr));
    };
    EXPECT_THAT(
        warningsFor({.subject = {.commonName = "EMPRESA LTDA:12ABC34501DE35"}, .usage = pki::Usage::Client}),
        IsEmpty());
    // The name carries no number here, and that alone warns in the test above, so the empty result
    // depends on the alternative name.
    EXPECT_THAT(warningsFor({.subject = {.commonName = "EMPRESA LTDA"},
                             .otherNames = {{pki::kIcpBrasilCnpjOid, "12ABC34501DE35"}},
                             .usage = pki::Usage::Client}),
                IsEmpty());
}

}  // namespace
}  // namespace kestrel::cli
