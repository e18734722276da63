// kestrel validar, kestrel esquemas and the --validar option of the service commands, run as
// processes. The schemas are the public GNRE packages of ../shared/gnre/xsd; the service
// commands call a scripted stand-in of the library that logs every call.
#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <cstdlib>

#include "process_runner.h"

namespace {

namespace fs = std::filesystem;
using kestrel::testing::ProcessOptions;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using kestrel::testing::TemporaryFolderTest;

// This path and kFake come from macros, so they are fixed when the test is compiled.
const fs::path kKestrel = KESTREL_PROGRAM;
const std::string kFake = FAKE_KESTREL32;

// A non-empty KESTREL_SHARED_DIR in the environment wins over the macro of the same name; the
// quoted name is not expanded by the preprocessor. An empty variable counts as unset.
fs::path sharedGnre() {
    const char* chosen = std::getenv("KESTREL_SHARED_DIR");
    return fs::path(chosen && *chosen ? chosen : KESTREL_SHARED_DIR) / "gnre";
}

std::string sample(const std::string& name) {
    return (sharedGnre() / "samples" / name).string();
}

std::string exampleBatch() {
    return readFile(fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml");
}

// Each test runs the program through kestrel(), which points the schema store and the call log
// into the temporary folder. Runs within one test therefore share state: a package installed by
// one is found by the next.
class Validar : public TemporaryFolderTest {
protected:
    // Skipping in SetUp keeps the test body from running, so a machine without the schemas reports
    // skips rather than failures.
    void SetUp() override {
        if (!fs::is_directory(sharedGnre() / "xsd")) {
            GTEST_SKIP() << "no GNRE schemas at " << sharedGnre();
        }
    }
    ProcessResult kestrel(std::vector<std::string> arguments) const {
        // Puts the library option ahead of the command in every run; arguments is a copy, so the
        // caller's list is untouched.
        arguments.insert(arguments.begin(), {"--biblioteca", kFake});
        ProcessOptions options;
        options.environment["KESTREL_ESQUEMAS"] = store().string();
        options.environment["FAKE_KESTREL32_LOG"] = folder().file("chamadas.log");
        options.timeLimit = std::chrono::seconds(60);
        return runProcess(kKestrel, arguments, options);
    }
    fs::path store() const { return folder().path() / "esquemas"; }
    // A log that does not exist yet reads as empty, so "" means no library call so far. Nothing in
    // this fixture clears the log between runs.
    std::string calls() const {
        const auto log = folder().path() / "chamadas.log";
        return fs::exists(log) ? readFile(log) : std::string();
    }
    std::string invalidBatch() const {
        auto batch = exampleBatch();
        // 16 is the length of "<ufFavorecida>RJ": 14 for the tag and 2 for the state. Only the
        // first match changes and the length stays the same, so the batch has one wrong value and
        // its line numbers hold. If the text is not found, replace throws std::out_of_range.
        batch.replace(batch.find("<ufFavorecida>RJ"), 16, "<ufFavorecida>R1");
        return folder().write("lote-invalido.xml", batch).string();
    }
    std::string rootSet() const { return (sharedGnre() / "xsd").string(); }
};

// Pairs each file with the message type and version that the output must name after its path.
// --esquemas points straight at the shared schemas, so nothing has to be installed first.
TEST_F(Validar, EverySixMessageKindIsValidAndNamed) {
    const std::pair<std::string, std::string> cases[] = {
        {(fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml").string(), "TLote_GNRE 2.00 válida"},
        {sample("derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml"),
         "TRetLote_GNRE 1.00 válida"},
        {sample("constructed_req_TConsLote_GNRE_incluirPDFGuias_S_v205.xml"), "TConsLote_GNRE 1.00 válida"},
        {sample("constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml"),
         "TResultLote_GNRE 2.00 válida"},
        {sample("constructed_req_TConsultaConfigUf_receita_courier.xml"), "TConsultaConfigUf 1.00 válida"},
        {sample("constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml"), "TConfigUf 1.00 válida"},
    };
    for (const auto& [file, expected] : cases) {
        const auto result = kestrel({"validar", file, "--esquemas", rootSet()});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_NE(result.out.find(file + ": " + expected), std::string::npos) << result.out;
    }
}

TEST_F(Validar, AnInvalidMessageListsEachProblemAndExits10) {
    const auto file = invalidBatch();
    const auto result = kestrel({"validar", file, "--esquemas", rootSet()});
    EXPECT_EQ(result.exitCode, 10) << result.err;
    EXPECT_NE(result.out.find(file +
                              ": linha 44, elemento ufFavorecida (guias/TDadosGNRE[2]/ufFavorecida): o valor "
                              "'R1' não é um dos aceitos: 'AC', 'AL'"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("TLote_GNRE 2.00 inválida: 1 problema"), std::string::npos) << result.out;

    // The text ends inside <guias> on its second line, which is the line the message must give.
    const auto broken =
        folder().write("quebrado.xml", "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">\n<guias>");
    const auto notXml = kestrel({"validar", broken.string(), "--esquemas", rootSet()});
    EXPECT_EQ(notXml.exitCode, 10);
    EXPECT_NE(notXml.out.find("linha 2"), std::string::npos) << notXml.out;
}

TEST_F(Validar, WithoutSchemasItSaysHowToGetThemAndExits11) {
    // Run without --esquemas, so the program turns to the store named by KESTREL_ESQUEMAS, where
    // this test has installed nothing.
    const auto result = kestrel({"validar", (fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml").string()});
    EXPECT_EQ(result.exitCode, 11);
    EXPECT_NE(result.err.find("nenhum esquema GNRE instalado em " + store().string()), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("kestrel esquemas instalar"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Portal GNRE"), std::string::npos) << result.err;
}

TEST_F(Validar, InstalledPackagesAreFoundByVersionAndUsed) {
    // No --versao is given here, yet the package must be installed as 2.13; the next install
    // states its version itself.
    const auto installed = kestrel({"esquemas", "instalar", (sharedGnre() / "xsd" / "v2.13-2025").string()});
    ASSERT_EQ(installed.exitCode, 0) << installed.err;
    EXPECT_NE(installed.out.find("Pacote de esquemas 2.13 instalado em " + (store() / "2.13").string()),
              std::string::npos)
        << installed.out;
    const auto older = kestrel({"esquemas", "instalar", rootSet(), "--versao", "2.05"});
    ASSERT_EQ(older.exitCode, 0) << older.err;

    const auto listed = kestrel({"esquemas", "listar"});
    EXPECT_EQ(listed.exitCode, 0);
    // Compares offsets in the output: 2.13 has to be listed ahead of 2.05.
    EXPECT_LT(listed.out.find("2.13"), listed.out.find("2.05")) << listed.out;

    // With both packages installed and no --esquemas, the run must pick 2.13, as the output
    // checked below shows.
    const auto result = kestrel({"validar", (fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml").string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("(esquema lote_gnre_v2.00.xsd, pacote 2.13)"), std::string::npos) << result.out;

    // The folder exists and holds a file, so the refusal comes from its having no schema, not from
    // a missing or empty path.
    const auto empty = folder().path() / "sem-esquemas";
    fs::create_directories(empty);
    folder().write("sem-esquemas/leia.txt", "nada");
    const auto refused = kestrel({"esquemas", "instalar", empty.string()});
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("nenhum esquema de mensagem GNRE"), std::string::npos) << refused.err;
}

// The order of the steps matters: the first run needs an empty store, and the later ones use the
// package installed after it. The successful send comes last, because the log must stay empty
// until then.
TEST_F(Validar, TheServiceCommandsSendNothingWhenValidationFails) {
    // No schemas installed: nothing is sent.
    const auto valid = (fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml").string();
    const auto missing = kestrel({"lote", valid, "--uf", "29", "--validar"});
    EXPECT_EQ(missing.exitCode, 11);
    EXPECT_EQ(calls(), "");

    ASSERT_EQ(kestrel({"esquemas", "instalar", rootSet(), "--versao", "2.05"}).exitCode, 0);
    const auto invalid = kestrel({"lote", invalidBatch(), "--uf", "29", "--validar"});
    EXPECT_EQ(invalid.exitCode, 10);
    EXPECT_NE(invalid.err.find("elemento ufFavorecida"), std::string::npos) << invalid.err;
    EXPECT_NE(invalid.err.find("nada foi enviado"), std::string::npos) << invalid.err;
    EXPECT_EQ(calls(), "");

    // The wrong message for the service is refused too: a batch is not a configuration query.
    const auto wrongKind =
        kestrel({"config-uf", sample("constructed_req_TConsLote_GNRE_incluirPDFGuias_S_v205.xml"), "--uf",
                 "29", "--validar"});
    // The same sample passes validar in an earlier test, so the refusal is about the kind of
    // message, not its content.
    EXPECT_EQ(wrongKind.exitCode, 10) << wrongKind.err;
    EXPECT_EQ(calls(), "");

    const auto sent = kestrel({"lote", valid, "--uf", "29", "--validar"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    // Shows that the log does record calls, which gives the empty checks above their meaning.
    // starts_with also requires this send to be the first call logged.
    EXPECT_TRUE(calls().starts_with("fncGNRELoteRecepcao|")) << calls();
}

}  // namespace
