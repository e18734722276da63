/*
 * Runs clientCertificateStep over a table of issued certificates and checks that the detail ends
 * with the CNPJ found, or says there is none, and that the outcome agrees.
 */
#include "diagnosis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/icp_brasil.h>
#include <kestrel/pki.h>
#include <kestrel/testing/test_pki.h>

#include <chrono>

namespace kestrel::cli {
namespace {

TEST(DiagnosisTest, TheCertificateStepNamesTheCnpjInEitherForm) {
    testing::TestAuthority ca("AC KESTREL TESTE");
    const auto now = std::chrono::system_clock::now();
    // Each pair holds a request and the expected end of the detail; the leading comma is part of
    // the match.
    const std::pair<pki::CertificateRequest, std::string> cases[] = {
        {{.subject = {.commonName = "EMPRESA LTDA:11222333000181"}, .usage = pki::Usage::Client},
         ", CNPJ 11222333000181"},
        {{.subject = {.commonName = "EMPRESA LTDA:12ABC34501DE35"}, .usage = pki::Usage::Client},
         ", CNPJ 12ABC34501DE35"},
        // The alternative name wins over the name, as the portal reads an e-CNPJ.
        {{.subject = {.commonName = "EMPRESA LTDA:11222333000181"},
          .otherNames = {{pki::kIcpBrasilCnpjOid, "00000000E08G12"}},
          .usage = pki::Usage::Client},
         ", CNPJ 00000000E08G12"},
        {{.subject = {.commonName = "EMPRESA LTDA"}, .usage = pki::Usage::Client}, ", sem CNPJ"},
    };
    for (const auto& [request, expected] : cases) {
        // Kept in a named variable so the certificate outlives the native handle passed below.
        const auto issued = ca.issue(request);
        const auto step = clientCertificateStep(*issued.certificate.native(), true, "", 0, now);
        EXPECT_THAT(step.detail, ::testing::EndsWith(expected)) << request.subject.commonName;
        // The expected suffix also selects the outcome: a missing CNPJ gives a Warning, and the
        // other three cases give Ok.
        EXPECT_EQ(step.outcome, expected == ", sem CNPJ" ? StepOutcome::Warning : StepOutcome::Ok);
    }
}

}  // namespace
}  // namespace kestrel::cli
