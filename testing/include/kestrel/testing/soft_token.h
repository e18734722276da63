// A software token (SoftHSM2) for the tests of A3 certificates: made in a folder of the test's own,
// never in the system's token folder. SOFTHSM2_CONF points at its configuration while the object
// lives; SoftHSM2 reads it when a process first loads the module, so a test that loads the module
// in its own process makes the token first (programs it starts inherit the variable).
//
//   kestrel::testing::TemporaryFolder folder;
//   kestrel::testing::SoftToken token(folder.path() / "token");
//   token.addCertifiedKey(ca, "01", "EMPRESA TOKEN LTDA", "11222333000181");
//   // rows of SoftToken::modulePath() now list the certificate; its key never left the token
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <kestrel/pki.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/test_pki.h>

namespace kestrel::testing {

struct SoftTokenOptions {
    std::string label = "TOKEN TESTE";
    std::string userPin = "1234";
    // Mechanisms the token refuses (SoftHSM2's slots.mechanisms), e.g. {"CKM_RSA_PKCS_PSS"}: a
    // token that signs only with plain RSA PKCS#1 v1.5.
    std::vector<std::string> removedMechanisms;
    // SoftHSM2's library.reset_on_fork: a child made by fork() starts with the module's state reset,
    // as the PKCS#11 standard asks of a module (SoftHSM2's default keeps the parent's logins).
    bool resetOnFork = false;
};

class SoftToken {
public:
    // Writes the configuration in folder, sets SOFTHSM2_CONF and initialises the token.
    // Throws std::runtime_error with the tool's output when a step fails.
    explicit SoftToken(const std::filesystem::path& folder, SoftTokenOptions options = {});

    // Generates an RSA 2048 key on the token (sensitive, never extractable) with CKA_ID keyIdHex,
    // has ca issue its e-CNPJ certificate ("NAME:CNPJ" common name, CNPJ in otherName
    // 2.16.76.1.3.3, client authentication) and writes that certificate to the token with the same ID.
    pki::Certificate addCertifiedKey(const TestAuthority& ca, const std::string& keyIdHex,
                                     const std::string& companyName, const std::string& cnpj);
    // Writes any certificate to the token (a CA's, or one without a key) with CKA_ID keyIdHex.
    void addCertificate(const pki::Certificate& certificate, const std::string& keyIdHex);

    const std::string& label() const { return options_.label; }
    const std::string& userPin() const { return options_.userPin; }
    const std::string& serial() const { return serial_; }
    // The token's files: removing them is pulling the token out.
    std::filesystem::path tokenFolder() const { return folder_ / "tokens"; }
    std::filesystem::path configuration() const { return folder_ / "softhsm2.conf"; }

    // The SoftHSM2 module.
    static std::string modulePath();

private:
    std::string runTool(const std::string& command) const;

    std::filesystem::path folder_;
    SoftTokenOptions options_;
    std::string serial_;
    ScopedEnvironment environment_;
};

}  // namespace kestrel::testing
