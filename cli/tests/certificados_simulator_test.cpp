// The client certificate on the whole road: certificates imported with kestrel certificados,
// presented by kestrel32 under kestrel, checked by a gnre-sim that requires a client certificate
// from the test CA it is given.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/pki.h>
#include <kestrel/testing/temporary_folder.h>

#include "process_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kestrel::testing::BackgroundProcess;
using kestrel::testing::ProcessOptions;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kKestrel = KESTREL_PROGRAM;
const fs::path kSimulator = GNRE_SIM_PROGRAM;
constexpr const char* kQuery =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\">"
    "<ambiente>2</ambiente><uf>BA</uf></TConsultaConfigUf>";

class CertificadosWithSimulator : public kestrel::testing::TemporaryFolderTest {
protected:
    CertificadosWithSimulator() {
        kestrel::pki::writeFile(passwordFile(), "senha de teste\n", true);
        fs::create_directories(folder().path() / "app");
        folder().write("consulta.xml", kQuery);
    }

    std::string passwordFile() const { return folder().file("senha.txt"); }

    ProcessResult kestrel(const std::vector<std::string>& arguments) const {
        ProcessOptions options;
        options.environment = {{"KESTREL32_CERT_STORE", folder().file("MY")},
                               {"KESTREL32_APP_DIR", folder().file("app")},
                               {"KESTREL32_UI", "headless"},
                               {"KESTREL32_LIBRARY", KESTREL32_LIBRARY_FILE},
                               {"KESTREL32_CA_FILE", folder().file("estado") + "/ca.pem"},
                               {"KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:" + std::to_string(port_)},
                               {"KESTREL32_CONNECT_TIMEOUT", "5"},
                               {"KESTREL32_RECEIVE_TIMEOUT", "5"},
                               {"KESTREL32_CODEPAGE", "UTF-8"}};
        options.timeLimit = 60s;
        return runProcess(kKestrel, arguments, options);
    }

    // criar-teste in a folder of its own (a new CA each time), then importar; returns the CA file.
    std::string createAndImport(const std::string& name) const {
        const std::string made = folder().file(name);
        EXPECT_EQ(kestrel({"certificados", "criar-teste", made, "--senha-arquivo", passwordFile()}).exitCode,
                  0);
        const ProcessResult imported = kestrel(
            {"certificados", "importar", made + "/empresa-teste.pfx", "--senha-arquivo", passwordFile()});
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        return made + "/ac-teste.pem";
    }

    void startSimulator(const std::string& clientCa) {
        const fs::path portFile = folder().path() / "porta";
        simulator_ = std::make_unique<BackgroundProcess>(
            kSimulator,
            std::vector<std::string>{"--estado", folder().file("estado"), "--arquivo-porta",
                                     portFile.string(), "--client-ca", clientCa},
            folder().path() / "gnre-sim.log");
        for (int attempt = 0; attempt < 300 && !fs::exists(portFile); ++attempt) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(fs::exists(portFile)) << readFile(folder().path() / "gnre-sim.log");
        port_ = std::stoi(readFile(portFile));
    }

    ProcessResult queryConfiguration(std::vector<std::string> extra = {}) const {
        std::vector<std::string> arguments{
            "config-uf", folder().file("consulta.xml"), "--uf", "29", "--ambiente", "2"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return kestrel(arguments);
    }

    std::unique_ptr<BackgroundProcess> simulator_;
    int port_ = 0;
};

TEST_F(CertificadosWithSimulator, OnlyTheCertificateOfTheSimulatorsCaGetsThrough) {
    const std::string trusted = createAndImport("confiavel");  // row 0
    createAndImport("estranha");                               // row 1: another CA
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));

    const ProcessResult accepted = queryConfiguration({"--certificado", "0"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_THAT(accepted.out, HasSubstr("TConfigUf"));
    EXPECT_THAT(accepted.out, HasSubstr("<ns1:codigo>450</ns1:codigo>"));

    const ProcessResult otherCa = queryConfiguration({"--certificado", "1"});
    EXPECT_EQ(otherCa.exitCode, 4);
    EXPECT_THAT(otherCa.err,
                StartsWith("kestrel: -1 ERRO: Exception disparada durante transmissão. Mensagem: "));

    const ProcessResult without = queryConfiguration();
    EXPECT_EQ(without.exitCode, 4);
    EXPECT_THAT(without.err,
                HasSubstr("kestrel32: ATENÇÃO: Nenhum certificado selecionado. O procedimento foi "
                          "cancelado."));
    EXPECT_THAT(without.err,
                HasSubstr("kestrel: -1 ERRO: Exception disparada durante transmissão. Mensagem: "));
}

TEST_F(CertificadosWithSimulator, ARowKeptInDefCertificadoResIsUsedWithoutAnIndex) {
    createAndImport("estranha");                               // row 0: another CA
    const std::string trusted = createAndImport("confiavel");  // row 1
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));
    kestrel::pki::writeFile(folder().path() / "app" / "DefCertificado.res", "1\r\n");

    const ProcessResult accepted = queryConfiguration();
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(accepted.err, "") << "no window, no message";
}

}  // namespace
