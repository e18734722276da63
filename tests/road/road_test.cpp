// The road of one batch, as users travel it: the editors' documents are saved as files, a
// host hands them to kestrel32 (loaded by name), the library talks to gnre-sim on
// 127.0.0.1, and the files it writes open again in the editors' documents.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>
#include <kestrel32.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "config/config_uf_v100.h"
#include "gnre/lote_gnre_v200.h"
#include "process_runner.h"
#include "query/consulta_config_uf_v100.h"
#include "query/lote_gnre_consulta_v100.h"
#include "receipt/lote_gnre_recibo_v100.h"
#include "result/lote_gnre_result_v200.h"

namespace {

using namespace std::chrono_literals;
using kestrel::testing::BackgroundProcess;
using kestrel::testing::readFile;
using kestrel::testing::TemporaryFolder;

using FileExport = int(KESTREL_CALL*)(const char*, const char*, int, int, const char*, unsigned char,
                                      unsigned char);

constexpr int kBahia = 29;
constexpr int kHomologacao = 2;

// A name that carries XML's own escapes and accents all the way through the road.
const QString kEmitterName = QString::fromUtf8("Irmãos Araújo & Cia <Matriz>");

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Swaps the first occurrence only. If the text lacks it, the test is marked failed but goes on
// with the unchanged text, so a changed example file is reported here by the missing words.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto position = text.find(from);
    EXPECT_NE(position, std::string::npos) << from;
    return position == std::string::npos ? text : text.replace(position, from.size(), to);
}

// Each test gets its own folder, simulator process and loaded library. SetUp starts the simulator
// first because the library's environment needs its port and its certificate file.
class Road : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_.path() / "app");
        const auto portFile = folder_.path() / "porta";
        simulator_ = std::make_unique<BackgroundProcess>(
            GNRE_SIM_PROGRAM,
            std::vector<std::string>{"--estado", (folder_.path() / "estado").string(), "--arquivo-porta",
                                     portFile.string(), "--processamento", "2"},
            folder_.path() / "gnre-sim.log");
        // Waits up to 300 x 50 ms = 15 s and stops as soon as the file appears. Its existence is
        // signal enough because the port file is put in place by a rename
        // (kestrel/file_replacement.h), so it is never seen half written.
        for (int attempt = 0; attempt < 300 && !std::filesystem::exists(portFile); ++attempt) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(std::filesystem::exists(portFile)) << readFile(folder_.path() / "gnre-sim.log");
        // stoi takes the leading number and ignores what follows, such as a line end, which would
        // otherwise end up inside the host.
        const auto host = "127.0.0.1:" + std::to_string(std::stoi(readFile(portFile)));
        environment_.set("KESTREL32_HOST_HOMOLOGACAO", host);
        environment_.set("KESTREL32_CA_FILE", folder_.path() / "estado" / "ca.pem");
        environment_.set("KESTREL32_APP_DIR", folder_.path() / "app");
        environment_.set("KESTREL32_UI", "headless");
        environment_.set("KESTREL32_CERT_STORE", folder_.path() / "certificados");
        environment_.set("KESTREL32_CONNECT_TIMEOUT", "5");
        environment_.set("KESTREL32_RECEIVE_TIMEOUT", "10");
        environment_.unset("KESTREL32_CODEPAGE");  // the hosts' usual Windows-1252

        // RTLD_NOW resolves the library's undefined functions at load, so a missing one fails here
        // with dlerror's text and not halfway through a batch. RTLD_LOCAL keeps its symbols out of
        // the lookups of libraries loaded later.
        library_ = ::dlopen(KESTREL32_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << ::dlerror();
    }

    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion stopped SetUp, and then the library may
        // not be loaded.
        if (library_ != nullptr) {
            ::dlclose(library_);
        }
    }

    // Runs a file form of the library with the layout version of its message; returns its code.
    int send(const char* exportName, const std::filesystem::path& input, const std::filesystem::path& output,
             const char* versaoDados = "2.00") {
        // A missing name gives a test failure and -99, which also fails the callers' comparison
        // with 0. ASSERT_ macros cannot be used here, since they need a function that returns
        // void.
        auto call = reinterpret_cast<FileExport>(::dlsym(library_, exportName));
        EXPECT_NE(call, nullptr) << exportName;
        return call == nullptr ? -99
                               : call(input.c_str(), output.c_str(), kBahia, kHomologacao, versaoDados, 0, 0);
    }

    std::filesystem::path file(const char* name) const { return folder_.path() / name; }
    QString qfile(const char* name) const { return QString::fromStdString(file(name).string()); }

    // Members are destroyed in reverse order: the simulator object goes before the folder that
    // holds its state and log, and the environment is restored last.
    kestrel::testing::ScopedEnvironment environment_;  // put back after each test
    TemporaryFolder folder_;
    std::unique_ptr<BackgroundProcess> simulator_;
    void* library_ = nullptr;
};

TEST_F(Road, BatchResultAndConfigurationOpenInTheEditors) {
    // marimba's batch, as a user saved it, with a name that needs escaping.
    const std::string example = readFile(std::filesystem::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml");
    // The new name is written already escaped because it goes into raw XML; once parsed it must
    // equal kEmitterName, which the result is compared with below.
    writeFile(file("lote.xml"),
              replaced(example, "Comércio de Peças Exemplo Ltda", "Irmãos Araújo &amp; Cia &lt;Matriz&gt;"));
    ASSERT_EQ(kestrel::gnre::OpenBatchDocument(qfile("lote.xml")).guias().count(), 2);

    // Taken before the send, so the time measured from it is never shorter than the time the
    // simulator has had the batch.
    const auto sentAt = std::chrono::steady_clock::now();
    ASSERT_EQ(send("fncGNRELoteRecepcaoPath", file("lote.xml"), file("recibo.xml")), 0)
        << readFile(file("recibo.xml"));
    const auto receipt = kestrel::marimba::OpenReceiptDocument(qfile("recibo.xml"));
    EXPECT_EQ(receipt.situacaoRecepcao().codigo(), "100");
    const QString receiptNumber = receipt.recibo().numero();
    EXPECT_EQ(receiptNumber.size(), 14) << receiptNumber.toStdString();

    // tessera's query for that receipt, and the result it brings back.
    auto query = kestrel::tessera::NewQueryDocument();
    query.document().setEncoding("UTF-8");
    query.setAmbiente("2");
    query.setNumeroRecibo(receiptNumber);
    query.document().save(qfile("consulta.xml"));
    ASSERT_EQ(send("fncGNREResultadoLotePath", file("consulta.xml"), file("resultado.xml")), 0)
        << readFile(file("resultado.xml"));
    // The batch is in processing (401) for the 2 s gnre-sim was given, then processed.
    const auto firstCode =
        kestrel::tessera::OpenResultDocument(qfile("resultado.xml")).situacaoProcess().codigo();
    // On a slow machine the 2 s may be over before the first answer, which may then rightly be
    // past 401, so the code is checked only when less time has passed.
    if (std::chrono::steady_clock::now() - sentAt < 2s) {
        EXPECT_EQ(firstCode, "401");
    }
    // Each round overwrites resultado.xml and the condition opens it again. At most 40 rounds of
    // 250 ms give 10 s of waiting besides the calls; a batch still at 401 then fails the check for
    // 402 below.
    for (int attempt = 0;
         attempt < 40 &&
         kestrel::tessera::OpenResultDocument(qfile("resultado.xml")).situacaoProcess().codigo() == "401";
         ++attempt) {
        std::this_thread::sleep_for(250ms);
        ASSERT_EQ(send("fncGNREResultadoLotePath", file("consulta.xml"), file("resultado.xml")), 0);
    }
    const auto result = kestrel::tessera::OpenResultDocument(qfile("resultado.xml"));
    EXPECT_EQ(result.numeroRecibo(), receiptNumber);
    EXPECT_EQ(result.situacaoProcess().codigo(), "402");
    ASSERT_EQ(result.resultado().count(), 2);
    const auto first = result.resultado().item(0);
    EXPECT_EQ(first.contribuinteEmitente().razaoSocial(), kEmitterName);
    EXPECT_EQ(first.linhaDigitavel().size(), 48);
    EXPECT_EQ(first.codigoBarras().size(), 44);
    EXPECT_EQ(result.resultado().item(1).ufFavorecida(), "RJ");

    // quillon's configuration query for the state, and the configuration.
    auto configQuery = kestrel::quillon::consulta_config_uf_v100::NewConfigQueryDocument();
    configQuery.document().setEncoding("UTF-8");
    configQuery.setAmbiente("2");
    configQuery.setUf("BA");
    configQuery.document().save(qfile("consulta-config.xml"));
    // The configuration query is the one call here with layout 1.00; the others take send's
    // default of 2.00.
    ASSERT_EQ(send("fncGNREConfigUFPath", file("consulta-config.xml"), file("config.xml"), "1.00"), 0)
        << readFile(file("config.xml"));
    const auto config = kestrel::quillon::config_uf_v100::OpenConfigDocument(qfile("config.xml"));
    EXPECT_EQ(config.uf(), "BA");
    EXPECT_EQ(config.situacaoConsulta().codigo(), "450");
    EXPECT_GT(config.receitas().count(), 0);
}

}  // namespace
