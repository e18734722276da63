// The client certificate on the whole road: certificates imported with kestrel certificados,
// presented by kestrel32 under kestrel, checked by a gnre-sim that requires a client certificate
// from the test CA it is given.
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/pki.h>
#include <kestrel/testing/local_proxy.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/soft_token.h>
#include <kestrel/testing/temporary_folder.h>
#include <kestrel/testing/test_pki.h>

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
using ::testing::Not;
using ::testing::StartsWith;

// Drives kestrel against a running gnre-sim and checks exit codes, printed text, the simulator's
// log and the files both programs leave behind. A test fills the store with createAndImport, whose
// order of calls decides the row numbers, and starts the simulator with the CA it should accept;
// startSimulator keeps the port that later kestrel() calls hand to the program. Derived fixtures
// add the journal of kestrel enviar and a software token. The programs share their state through
// one temporary folder that holds the store, the settings, the port file, the CA files and the
// log.
const fs::path kKestrel = KESTREL_PROGRAM;
const fs::path kSimulator = GNRE_SIM_PROGRAM;
constexpr const char* kQuery =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\">"
    "<ambiente>2</ambiente><uf>BA</uf></TConsultaConfigUf>";

class CertificadosWithSimulator : public kestrel::testing::TemporaryFolderTest {
protected:
    CertificadosWithSimulator() {
        // This line is the password of each .pfx imported through the file, including those that a
        // test seals itself with toPkcs12, so the two texts have to stay the same.
        kestrel::pki::writeFile(passwordFile(), "senha de teste\n", true);
        // The settings folder has to exist before a test writes DefCertificado.res or
        // proxy_config.res into it.
        fs::create_directories(folder().path() / "app");
        folder().write("consulta.xml", kQuery);
    }

    std::string passwordFile() const { return folder().file("senha.txt"); }

    // arguments is the complete command line after the program name. Entries in changed win over
    // the defaults below, so a test can swap one setting, such as the CA file or the host, and
    // keep the rest.
    ProcessResult kestrel(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& changed = {},
                          const std::string& input = {}) const {
        ProcessOptions options;
        options.input = input;
        // Built anew for each run, so the host follows port_ when the simulator is restarted on
        // another port. Until the first start the port is 0, which is enough for creating and
        // importing certificates. The CA file for checking the server lies in the state folder
        // that the simulator is given with --estado.
        options.environment = {{"KESTREL_ENVIOS", folder().file("envios")},
                               {"KESTREL32_CERT_STORE", folder().file("MY")},
                               {"KESTREL32_APP_DIR", folder().file("app")},
                               {"KESTREL32_UI", "headless"},
                               {"KESTREL32_LIBRARY", KESTREL32_LIBRARY_FILE},
                               {"KESTREL32_CA_FILE", folder().file("estado") + "/ca.pem"},
                               {"KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:" + std::to_string(port_)},
                               {"KESTREL32_CONNECT_TIMEOUT", "5"},
                               {"KESTREL32_RECEIVE_TIMEOUT", "5"},
                               {"KESTREL32_CODEPAGE", "UTF-8"}};
        for (const auto& [name, value] : changed) {
            options.environment[name] = value;
        }
        options.timeLimit = 60s;
        return runProcess(kKestrel, arguments, options);
    }

    // criar-teste in a folder of its own (a new CA each time), then importar; returns the CA file.
    std::string createAndImport(const std::string& name, const std::vector<std::string>& extra = {}) const {
        const std::string made = folder().file(name);
        std::vector<std::string> arguments{"certificados", "criar-teste", made, "--senha-arquivo",
                                           passwordFile()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        EXPECT_EQ(kestrel(arguments).exitCode, 0);
        const ProcessResult imported = kestrel(
            {"certificados", "importar", made + "/empresa-teste.pfx", "--senha-arquivo", passwordFile()});
        EXPECT_EQ(imported.exitCode, 0) << imported.err;
        return made + "/ac-teste.pem";
    }

    // The simulator writes the port it listens on to the port file, and the appearance of that
    // file is the sign that it is up. A file left by an earlier run would end the wait at once and
    // give an old port, so it has to be removed before a second start. The ASSERT inside only
    // leaves this function; callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop the test as
    // well.
    void startSimulator(const std::string& clientCa, const std::vector<std::string>& extra = {}) {
        const fs::path portFile = folder().path() / "porta";
        std::vector<std::string> arguments{"--estado",        folder().file("estado"), "--arquivo-porta",
                                           portFile.string(), "--client-ca",           clientCa};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        // make_unique starts the new process before the assignment lets go of an old one, so a
        // restart has to reset simulator_ beforehand.
        simulator_ =
            std::make_unique<BackgroundProcess>(kSimulator, arguments, folder().path() / "gnre-sim.log");
        // Waits at most 300 times 50 ms, that is 15 seconds. If the file has not come by then, the
        // failure message carries the simulator's log.
        for (int attempt = 0; attempt < 300 && !fs::exists(portFile); ++attempt) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(fs::exists(portFile)) << readFile(folder().path() / "gnre-sim.log");
        port_ = std::stoi(readFile(portFile));
    }

    // Takes only further arguments and no changed settings; a test that needs other settings calls
    // kestrel() directly.
    ProcessResult queryConfiguration(std::vector<std::string> extra = {}) const {
        std::vector<std::string> arguments{
            "config-uf", folder().file("consulta.xml"), "--uf", "29", "--ambiente", "2"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return kestrel(arguments);
    }

    // This member belongs to a class derived from the one that owns the folder, so it is destroyed
    // first and the process ends before the folder's owner is gone.
    std::unique_ptr<BackgroundProcess> simulator_;
    // Keeps its value when simulator_ is reset, so a call made after that goes to a port where
    // nothing listens any more.
    int port_ = 0;
};

TEST_F(CertificadosWithSimulator, OnlyTheCertificateOfTheSimulatorsCaGetsThrough) {
    const std::string trusted = createAndImport("confiavel");  // row 0
    createAndImport("estranha");                               // row 1: another CA
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));

    // Apart from --xml, the three queries of this test differ only in the certificate, so the
    // different results come from it.
    const ProcessResult accepted = queryConfiguration({"--certificado", "0", "--xml"});
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_THAT(accepted.out, HasSubstr("TConfigUf"));
    EXPECT_THAT(accepted.out, HasSubstr("<ns1:codigo>450</ns1:codigo>"));

    const ProcessResult otherCa = queryConfiguration({"--certificado", "1"});
    EXPECT_EQ(otherCa.exitCode, 4);
    EXPECT_THAT(otherCa.err,
                StartsWith("kestrel: -1 ERRO: Exception disparada durante transmissão. Mensagem: "));

    // Neither --certificado nor a DefCertificado.res names a row here. The message about the
    // selection is printed, and the call still ends in the transmission error with exit code 4.
    const ProcessResult without = queryConfiguration();
    EXPECT_EQ(without.exitCode, 4);
    EXPECT_THAT(without.err,
                HasSubstr("kestrel32: ATENÇÃO: Nenhum certificado selecionado. O procedimento foi "
                          "cancelado."));
    EXPECT_THAT(without.err,
                HasSubstr("kestrel: -1 ERRO: Exception disparada durante transmissão. Mensagem: "));
}

// kestrel enviar against a gnre-sim that demands a client certificate: every failure before the
// request left this machine leaves the batch "not sent", and the next run sends it.
class EnviarWithSimulator : public CertificadosWithSimulator {
protected:
    // Puts the example batch under a path in the test's folder. The tests call this once and send
    // the same path again and again, as a user repeating a command would.
    std::string batch() const {
        return folder()
            .write("lote.xml", readFile(fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml"))
            .string();
    }
    // A folder that does not exist counts as no batches, since the simulator may not have received
    // one yet; otherwise each entry counts as one.
    long storedBatches() const {
        const fs::path stored = folder().path() / "estado" / "lotes";
        return fs::exists(stored) ? std::distance(fs::directory_iterator(stored), fs::directory_iterator())
                                  : 0;
    }
    // Takes the first .envio file that the directory yields, so it suits tests that send a single
    // batch. With no such file the result is an empty string.
    std::string journalState() const {
        for (const auto& entry : fs::directory_iterator(folder().path() / "envios")) {
            if (entry.path().extension() == ".envio") {
                const auto text = readFile(entry.path());
                const auto at = text.find("estado=");
                // 7 is the length of "estado=". For "estado=recebido" at position 0 the newline is
                // at 15, and 15 - 0 - 7 = 8 characters give "recebido".
                return text.substr(at + 7, text.find('\n', at) - at - 7);
            }
        }
        return "";
    }
    // The order matters: the old process is ended first, then its port file is removed so that
    // startSimulator waits for the new one. The state folder stays, so batches stored earlier are
    // still counted afterwards.
    void restartSimulator(const std::string& clientCa, const std::vector<std::string>& extra = {}) {
        simulator_.reset();
        fs::remove(folder().path() / "porta");
        startSimulator(clientCa, extra);
    }
};

TEST_F(EnviarWithSimulator, EveryFailureBeforeTheRequestLeftLeavesTheBatchForTheNextRun) {
    const std::string trusted = createAndImport("confiavel");  // row 0
    const std::string strange = createAndImport("estranha");   // row 1: another CA
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));
    // One batch file goes through all the failures in turn, so each run also shows that the failed
    // one before it did not block the next.
    const auto lote = batch();
    const std::vector<std::string> send{"enviar", lote, "--uf", "29"};
    // Copies send and appends the row. send itself stays as it is, because the loop below compares
    // with it to find the case without a certificate.
    const auto withCertificate = [&](const std::string& row) {
        auto arguments = send;
        arguments.insert(arguments.end(), {"--certificado", row});
        return arguments;
    };
    const auto port = std::to_string(port_);

    struct Failure {
        const char* what;
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        // The text expected on standard error. The loop also looks at how it begins to recognise
        // the case that needs the proxy.
        const char* reason;
    };
    std::vector<Failure> failures = {
        {"no client certificate",
         send,
         {},
         "O servidor exige um certificado do cliente e nenhum foi apresentado"},
        {"a certificate of another CA",
         withCertificate("1"),
         {},
         "O servidor não aceitou o certificado do cliente"},
        {"the server's CA unknown",
         withCertificate("0"),
         {{"KESTREL32_CA_FILE", strange}},
         "A autoridade de certificação do servidor é inválida ou desconhecida"},
        {"a name that does not resolve",
         withCertificate("0"),
         // A label of 64 characters is past DNS's limit of 63: the resolver refuses the name
         // without sending a query, so the lookup never leaves this machine.
         {{"KESTREL32_HOST_HOMOLOGACAO", "gnre-sim." + std::string(64, 'a') + ".invalid:" + port}},
         "O nome ou o endereço do servidor não pôde ser resolvido"},
    };
    // Declared outside the block so that the proxy outlives the loop that connects to it. Where no
    // proxy is available, the four direct cases still run.
    std::unique_ptr<kestrel::testing::LocalProxy> proxy;
    if (kestrel::testing::LocalProxy::available()) {
        proxy = std::make_unique<kestrel::testing::LocalProxy>("usuario", "senha123");
        failures.push_back({"the proxy refusing its password",
                            withCertificate("0"),
                            {},
                            "O proxy recusou"});  // tinyproxy answers 401, not 407
    }
    const auto proxyConfig = folder().path() / "app" / "proxy_config.res";
    for (const auto& failure : failures) {
        // The case with this reason is added only together with the proxy, so the pointer is set
        // here. The proxy was started with the password senha123, which makes errada99 a wrong
        // one.
        if (std::string_view(failure.reason).starts_with("O proxy")) {
            kestrel::pki::writeFile(proxyConfig, proxy->address() + "\r\nusuario\r\nerrada99\r\n", true);
        }
        const ProcessResult refused = kestrel(failure.arguments, failure.environment);
        // Done after every case, so that the next run connects directly again. For a file that is
        // not there, fs::remove just returns false.
        fs::remove(proxyConfig);
        EXPECT_EQ(refused.exitCode, 4) << failure.what << "\n" << refused.out << refused.err;
        EXPECT_THAT(refused.err, HasSubstr(failure.reason)) << failure.what;
        EXPECT_THAT(refused.err, HasSubstr("kestrel: o lote não foi enviado")) << failure.what;
        // The advice to pass --certificado is expected only in the case whose arguments lack it.
        if (failure.arguments == send) {
            EXPECT_THAT(refused.err, HasSubstr("kestrel: informe o certificado com --certificado N"));
        }
        EXPECT_EQ(journalState(), "nao-enviado") << failure.what;
        EXPECT_EQ(storedBatches(), 0) << failure.what;
    }

    // Nothing listens on the port: the connection is refused.
    simulator_.reset();
    const ProcessResult closed = kestrel(withCertificate("0"));
    EXPECT_EQ(closed.exitCode, 4) << closed.err;
    EXPECT_THAT(closed.err, HasSubstr("Não foi possível estabelecer conexão com o servidor"));
    EXPECT_EQ(journalState(), "nao-enviado");

    ASSERT_NO_FATAL_FAILURE(restartSimulator(trusted));
    // After five failed runs, or six with the proxy, the same command sends the batch. The count
    // of one below shows that none of the earlier runs had got through to the simulator's store.
    const ProcessResult sent = kestrel(withCertificate("0"));
    EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    EXPECT_THAT(sent.out, HasSubstr("lote recebido pelo portal, recibo "));
    EXPECT_EQ(journalState(), "recebido");
    EXPECT_EQ(storedBatches(), 1);
}

TEST_F(EnviarWithSimulator, ADropAfterTheRequestLeftIsUnknownAndTheAdviceRunsAsPrinted) {
    const std::string trusted = createAndImport("confiavel");
    // With this --falha the simulator drops the connection on GnreLoteRecepcao. The request has
    // left by then, so kestrel cannot tell whether the batch was taken in; hence exit code 12 and
    // "desconhecida" instead of "nao-enviado".
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted, {"--falha", "GnreLoteRecepcao=derrubar"}));
    const auto lote = batch();
    const std::vector<std::string> send{"enviar",        lote, "--uf",           "29",
                                        "--certificado", "0",  "--versao-dados", "2.00"};

    const ProcessResult dropped = kestrel(send);
    EXPECT_EQ(dropped.exitCode, 12) << dropped.out << dropped.err;
    EXPECT_THAT(dropped.err, HasSubstr("situação desconhecida"));
    // The advice has to spell out --ambiente 2, which send leaves to its default, keep
    // --versao-dados 2.00 as it was given, and add --reenviar.
    const std::string advised =
        "kestrel enviar " + lote + " --uf 29 --ambiente 2 --certificado 0 --versao-dados 2.00 --reenviar";
    EXPECT_THAT(dropped.err, HasSubstr(advised));
    EXPECT_EQ(journalState(), "desconhecida");

    // Repeating the plain command is held back by the state in the journal: it reports exit code
    // 12 again and resends nothing. Only the advised command with --reenviar goes further.
    const ProcessResult again = kestrel(send);
    EXPECT_EQ(again.exitCode, 12) << again.out << again.err;
    EXPECT_THAT(again.out, HasSubstr("nada foi reenviado"));

    // The advised command, word for word, sends the batch once the service answers again.
    ASSERT_NO_FATAL_FAILURE(restartSimulator(trusted));
    std::vector<std::string> words;
    // Drops "kestrel ", 8 characters, because the program's path is passed separately. Words are
    // split at blanks, which matches what a shell would do only while the batch path contains no
    // space.
    std::istringstream line(advised.substr(std::string("kestrel ").size()));
    for (std::string word; line >> word;) {
        words.push_back(word);
    }
    const ProcessResult resent = kestrel(words);
    EXPECT_EQ(resent.exitCode, 0) << resent.out << resent.err;
    EXPECT_THAT(resent.out, HasSubstr("lote recebido pelo portal, recibo "));
    EXPECT_EQ(journalState(), "recebido");
}

// With <conferirCertificado> in the scenario, a batch is received only when the CNPJ in the
// client certificate's name is the emitente's of its guides (the example batch's: 11222333000181).
TEST_F(CertificadosWithSimulator, TheScenarioCanDemandTheCertificatesCnpjBeTheEmitentes) {
    const std::string emitente = createAndImport("emitente");                          // row 0
    const std::string other = createAndImport("outra", {"--cnpj", "99888777000100"});  // row 1
    // Both CAs are accepted, so TLS succeeds with either certificate and the CNPJ check of the
    // scenario is what separates the two runs.
    const std::string bothCas = folder().write("acs.pem", readFile(emitente) + readFile(other)).string();
    const std::string scenario =
        folder().write("cenario.xml", "<cenario><conferirCertificado codigo=\"101\"/></cenario>").string();
    ASSERT_NO_FATAL_FAILURE(startSimulator(bothCas, {"--cenario", scenario, "--processamento", "0"}));
    const std::string batch = fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml";

    const ProcessResult matching =
        kestrel({"lote", batch, "--uf", "29", "--ambiente", "2", "--certificado", "0"});
    // This certificate passes TLS, but its CNPJ 99888777000100 is not the emitente's. The refusal
    // therefore comes as a situation from the service, with exit code 8, and not as the
    // transmission error with exit code 4 that an unknown CA causes.
    const ProcessResult foreign =
        kestrel({"lote", batch, "--uf", "29", "--ambiente", "2", "--certificado", "1"});

    EXPECT_EQ(matching.exitCode, 0) << matching.err;
    EXPECT_THAT(matching.out, StartsWith("situação 100"));
    EXPECT_EQ(foreign.exitCode, 8) << foreign.err;
    EXPECT_THAT(foreign.out, StartsWith("situação 101"));
    EXPECT_THAT(foreign.out, ::testing::Not(HasSubstr("recibo")));
    const std::string log = readFile(folder().path() / "gnre-sim.log");
    EXPECT_THAT(log, HasSubstr("GnreLoteRecepcao 101"));
}

// The road of a batch whose emitter has an alphanumeric CNPJ, against a simulator that offers only
// what the portal offers (TLS 1.2, ECDHE-RSA-AES-GCM) and checks the certificate's CNPJ: the batch
// validates with the current schemas, the test certificate made for that CNPJ gets 100 and then
// 402, and a certificate for another CNPJ gets 101.
TEST_F(CertificadosWithSimulator, AnAlphanumericCnpjBatchGoesTheWholeRoadOverThePortalsTls) {
    // Skips the test where the shared GNRE material, from which the schemas below are taken, is
    // not available.
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const std::string schemas = (kestrel::testing::sharedGnreFolder() / "xsd" / "v2.13-2025").string();
    const std::string emitente = createAndImport("alfa", {"--cnpj", "12.ABC.345/01DE-35"});  // row 0
    // The default CNPJ 11222333000181 is the foreign one in this test, because the batch is
    // rewritten below to 12ABC34501DE35.
    const std::string other = createAndImport("outra");                                      // row 1
    const std::string bothCas = folder().write("acs.pem", readFile(emitente) + readFile(other)).string();
    const std::string scenario =
        folder().write("cenario.xml", "<cenario><conferirCertificado codigo=\"101\"/></cenario>").string();
    ASSERT_NO_FATAL_FAILURE(startSimulator(
        bothCas, {"--tls-portal", "--cenario", scenario, "--processamento", "0", "--schemas", schemas}));
    std::string text = readFile(fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml");
    // The emitter's CNPJ only: an access key of that emitter would hold letters, which the layout refuses.
    const std::string numeric = "<CNPJ>11222333000181</CNPJ>";
    // Each search starts from the beginning of the text. The loop ends because the replacement
    // does not contain the numeric tag it looks for.
    for (auto at = text.find(numeric); at != std::string::npos; at = text.find(numeric)) {
        text.replace(at, numeric.size(), "<CNPJ>12ABC34501DE35</CNPJ>");
    }
    const std::string batch = folder().write("lote-alfa.xml", text).string();

    // Checked before sending, with the same schemas the simulator uses, so a batch that breaks the
    // layout shows up here and not as a refusal of the service.
    const ProcessResult validated = kestrel({"validar", "--esquemas", schemas, batch});
    EXPECT_EQ(validated.exitCode, 0) << validated.out << validated.err;
    EXPECT_THAT(validated.out, HasSubstr("TLote_GNRE 2.00 válida"));

    const ProcessResult sent =
        kestrel({"lote", batch, "--uf", "29", "--ambiente", "2", "--certificado", "0"});
    // Fatal on failure, because the receipt number for the query below is cut out of this output.
    ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    EXPECT_THAT(sent.out, StartsWith("situação 100"));
    const auto receiptAt = sent.out.find("recibo ");
    ASSERT_NE(receiptAt, std::string::npos) << sent.out;
    // 7 skips "recibo ". With "recibo 123 " at position 0 the next blank is at 10, and 10 - 0 - 7
    // = 3 characters give the number.
    const std::string receipt =
        sent.out.substr(receiptAt + 7, sent.out.find(' ', receiptAt + 7) - receiptAt - 7);
    const std::string query =
        folder()
            .write("consulta-lote.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConsLote_GNRE xmlns="
                   "\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><numeroRecibo>" +
                       receipt + "</numeroRecibo></TConsLote_GNRE>\n")
            .string();
    // Asked straight after sending, with no wait in between; the simulator was started with
    // --processamento 0.
    const ProcessResult result =
        kestrel({"resultado", query, "--uf", "29", "--ambiente", "2", "--certificado", "0"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_THAT(result.out, StartsWith("situação 402"));

    const ProcessResult foreign =
        kestrel({"lote", batch, "--uf", "29", "--ambiente", "2", "--certificado", "1"});
    EXPECT_EQ(foreign.exitCode, 8) << foreign.err;
    EXPECT_THAT(foreign.out, StartsWith("situação 101"));

    const ProcessResult diagnosed = kestrel({"diagnosticar", "--certificado", "0"});
    EXPECT_EQ(diagnosed.exitCode, 0) << diagnosed.out;
    // Without --tls-portal this step reports TLSv1.3, as the test of all the diagnosis steps
    // expects, so the pattern also shows that the option took effect.
    EXPECT_THAT(diagnosed.out,
                ::testing::ContainsRegex(
                    "\n4\\. TLS: OK — TLSv1\\.2, suíte ECDHE-RSA-AES(128|256)-GCM-SHA(256|384), "));
    EXPECT_THAT(diagnosed.out, HasSubstr(", CNPJ 12ABC34501DE35"));
}

TEST_F(CertificadosWithSimulator, ARowKeptInDefCertificadoResIsUsedWithoutAnIndex) {
    // The certificate that the simulator refuses is imported first, so a fall back to row 0 would
    // fail. The query succeeds only if the 1 kept in the file is used.
    createAndImport("estranha");                               // row 0: another CA
    const std::string trusted = createAndImport("confiavel");  // row 1
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));
    kestrel::pki::writeFile(folder().path() / "app" / "DefCertificado.res", "1\r\n");

    const ProcessResult accepted = queryConfiguration();
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_EQ(accepted.err, "") << "no window, no message";
}

// The lines of kestrel diagnosticar, numbered 1 to 6, then its conclusion.
std::vector<std::string> outputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The diagnosis reads DefCertificado.res with the library's own reader: where a call fails on the
// file, the diagnosis fails on it too, in the same words.
TEST_F(CertificadosWithSimulator, DiagnosticarAndACallAgreeOnAnUnreadableDefCertificadoRes) {
    const std::string trusted = createAndImport("confiavel");
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));
    // A digit at the start is not enough. 1x has to be refused as a whole and must not be taken
    // for row 1.
    kestrel::pki::writeFile(folder().path() / "app" / "DefCertificado.res", "1x\r\n");

    const ProcessResult call = queryConfiguration();
    EXPECT_NE(call.exitCode, 0);
    EXPECT_THAT(call.out + call.err, HasSubstr("'1x' is not a valid integer value"));

    // Run without --certificado, like the call above, so both depend on the same file.
    const ProcessResult diagnosis = kestrel({"diagnosticar"});
    EXPECT_NE(diagnosis.exitCode, 0) << diagnosis.out;
    const auto lines = outputLines(diagnosis.out);
    ASSERT_FALSE(lines.empty()) << diagnosis.out << diagnosis.err;
    EXPECT_THAT(lines[0], StartsWith("1. configurações: FALHA"));
    EXPECT_THAT(lines[0],
                HasSubstr("DefCertificado.res não começa com um número de linha ('1x' is not a valid "
                          "integer value)"));
}

TEST_F(CertificadosWithSimulator, DiagnosticarChecksEveryStepAndNamesAnExpiredCertificate) {
    // One authority issues both certificates and the simulator is told to accept it, so the dates
    // are all that is wrong with the expired one.
    kestrel::testing::TestAuthority authority("AC DIAGNOSTICO TESTE");
    const auto valid = authority.issueClient("EMPRESA VALIDA LTDA:11222333000181");
    const auto expired = authority.issue({.subject = {.commonName = "EMPRESA VENCIDA LTDA:99888777000100"},
                                          .notBefore = -48h,
                                          .notAfter = -24h,
                                          .usage = kestrel::pki::Usage::Client});
    // Both imports use the same .pfx path; each file is imported before the next one replaces it.
    // valid comes first and so becomes row 0.
    for (const auto* issued : {&valid, &expired}) {
        const auto pfx = folder().file("cliente.pfx");
        kestrel::pki::writeFile(
            pfx, kestrel::pki::toPkcs12(issued->key, issued->certificate, issued->chain, "senha de teste"),
            true);
        const ProcessResult imported =
            kestrel({"certificados", "importar", pfx, "--senha-arquivo", passwordFile()});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;  // rows 0 and 1
    }
    createAndImport("estranha");  // row 2: from a CA the simulator does not trust
    kestrel::pki::writeFile(folder().file("ac-diagnostico.pem"), authority.certificatePem());
    ASSERT_NO_FATAL_FAILURE(startSimulator(folder().file("ac-diagnostico.pem")));

    const ProcessResult good = kestrel({"diagnosticar", "--certificado", "0"});
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    const auto lines = outputLines(good.out);
    // Six steps and the conclusion. The check is fatal because the lines are indexed below.
    ASSERT_EQ(lines.size(), 7u) << good.out;
    const char* const steps[] = {
        "1. configurações: OK",          "2. nome: OK",          "3. TCP: OK", "4. TLS: OK",
        "5. certificado do cliente: OK", "6. proxy: OK — nenhum"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_THAT(lines[i], StartsWith(steps[i])) << good.out;
    }
    EXPECT_THAT(lines[3], ::testing::ContainsRegex("^4\\. TLS: OK — TLSv1\\.3, suíte TLS_[A-Z0-9_]+, "));
    EXPECT_THAT(lines[4], HasSubstr("CNPJ 11222333000181"));
    EXPECT_THAT(lines[4], HasSubstr("o servidor aceitou o certificado"));
    EXPECT_THAT(lines[6], StartsWith("diagnóstico: tudo certo"));

    // An expired certificate fails step 5 while the TLS step stays OK, so the advice is to renew
    // the certificate and not to look at the connection.
    const ProcessResult old = kestrel({"diagnosticar", "--certificado", "1"});
    EXPECT_EQ(old.exitCode, 9) << old.out;
    EXPECT_THAT(old.out,
                HasSubstr("5. certificado do cliente: FALHA — linha 1, EMPRESA VENCIDA LTDA:99888777000100: "
                          "venceu em "));
    EXPECT_THAT(old.out, HasSubstr("renove o e-CNPJ"));
    EXPECT_THAT(old.out, HasSubstr("4. TLS: OK"));  // the server itself is fine

    // Row 2 fails for another reason than row 1: its CA is not the one the simulator was given,
    // and the server's refusal is what the diagnosis reports.
    const ProcessResult refused = kestrel({"diagnosticar", "--certificado", "2"});
    EXPECT_EQ(refused.exitCode, 9) << refused.out;
    EXPECT_THAT(refused.out, HasSubstr("o servidor recusou este certificado"));

    // Nothing listens: the TCP step fails and the TLS step is not tried; the certificate is still checked.
    const int port = port_;
    simulator_.reset();
    port_ = port;
    // Step 5 still reports what the certificate itself shows. The server's acceptance is given as
    // not checked, so a user does not read the OK as the server's answer.
    const ProcessResult closed = kestrel({"diagnosticar", "--certificado", "0"});
    EXPECT_EQ(closed.exitCode, 9) << closed.out;
    EXPECT_THAT(closed.out, HasSubstr("3. TCP: FALHA — 127.0.0.1:" + std::to_string(port)));
    EXPECT_THAT(closed.out, HasSubstr("4. TLS: NÃO VERIFICADO"));
    EXPECT_THAT(closed.out, HasSubstr("5. certificado do cliente: OK"));
    EXPECT_THAT(closed.out, HasSubstr("aceitação pelo servidor: não conferido (sem conexão com o servidor"));
    // By now the log covers the three diagnoses that reached the simulator, both the good one and
    // the failed ones.
    EXPECT_EQ(readFile(folder().path() / "gnre-sim.log").find(" POST "), std::string::npos)
        << "diagnosticar sends no message";
}

TEST_F(CertificadosWithSimulator, DiagnosticarGoesThroughTheProxyAndNeverShowsItsPassword) {
    if (!kestrel::testing::LocalProxy::available()) {
        GTEST_SKIP() << "tinyproxy is not installed";
    }
    const std::string trusted = createAndImport("confiavel");
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));
    kestrel::testing::LocalProxy proxy("usuario", "senha123");
    const auto proxyConfig = folder().path() / "app" / "proxy_config.res";

    // The file holds the address, the user and the password, one to a line with CRLF ends. This
    // explains the "linhas 2 e 3" in the advice checked further down.
    kestrel::pki::writeFile(proxyConfig, proxy.address() + "\r\nusuario\r\nsenha123\r\n", true);
    const ProcessResult through = kestrel({"diagnosticar", "--certificado", "0"});
    EXPECT_EQ(through.exitCode, 0) << through.out;
    // Behind a proxy the TCP step is about the connection to the proxy itself, so its address is
    // expected here and not the simulator's.
    EXPECT_THAT(through.out, HasSubstr("3. TCP: OK — conectado a " + proxy.address()));
    EXPECT_THAT(through.out, HasSubstr("4. TLS: OK"));
    EXPECT_THAT(through.out, HasSubstr("6. proxy: OK — " + proxy.address()));
    EXPECT_THAT(through.out, HasSubstr("com usuário: túnel aberto"));
    EXPECT_THAT(proxy.log(), HasSubstr("CONNECT"));

    kestrel::pki::writeFile(proxyConfig, proxy.address() + "\r\nusuario\r\nerrada99\r\n", true);
    // The proxy can be reached but opens no tunnel for a wrong password. TLS is therefore not
    // tried, and step 6 carries the failure.
    const ProcessResult refused = kestrel({"diagnosticar", "--certificado", "0"});
    EXPECT_EQ(refused.exitCode, 9) << refused.out;
    EXPECT_THAT(refused.out, HasSubstr("4. TLS: NÃO VERIFICADO"));
    EXPECT_THAT(refused.out, HasSubstr("6. proxy: FALHA"));
    EXPECT_THAT(refused.out, HasSubstr("confira as linhas 2 e 3 do " + proxyConfig.string()));
    // Each output is searched for both passwords, because a refused one must stay hidden just like
    // the accepted one.
    for (const auto& result : {through, refused}) {
        EXPECT_EQ(result.out.find("senha123"), std::string::npos);
        EXPECT_EQ(result.out.find("errada99"), std::string::npos);
    }
}

// Only the server's CA is unknown here: the client certificate is not blamed for it.
TEST_F(CertificadosWithSimulator, DiagnosticarDoesNotJudgeTheClientCertificateWhenTlsFailed) {
    const std::string trusted = createAndImport("confiavel");
    const std::string strange = createAndImport("estranha");
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));

    // strange is the CA of a client certificate and did not sign the server's, so it is kestrel
    // that refuses the server and not the other way round.
    const ProcessResult unknownCa =
        kestrel({"diagnosticar", "--certificado", "0"}, {{"KESTREL32_CA_FILE", strange}});
    EXPECT_EQ(unknownCa.exitCode, 9) << unknownCa.out;
    const auto lines = outputLines(unknownCa.out);
    // Guards the two lines indexed below, steps 4 and 5; the exact number of lines is not at issue
    // here.
    ASSERT_GE(lines.size(), 5u) << unknownCa.out;
    EXPECT_THAT(lines[3], StartsWith("4. TLS: FALHA — o certificado do servidor foi recusado"));
    EXPECT_THAT(lines[4], StartsWith("5. certificado do cliente: OK"));
    EXPECT_THAT(lines[4], HasSubstr("aceitação pelo servidor: não conferido (o TLS com o servidor falhou"));
    EXPECT_THAT(unknownCa.out, Not(HasSubstr("recusou este certificado")));
}

// A proxy from https_proxy is named as such, and its fixes point at the variable.
TEST_F(CertificadosWithSimulator, DiagnosticarNamesTheVariableTheProxyCameFrom) {
    if (!kestrel::testing::LocalProxy::available()) {
        GTEST_SKIP() << "tinyproxy is not installed";
    }
    const std::string trusted = createAndImport("confiavel");
    ASSERT_NO_FATAL_FAILURE(startSimulator(trusted));
    kestrel::testing::LocalProxy proxy("usuario", "senha123");

    // This test writes no proxy_config.res, so the proxy comes from the variable alone. The
    // address in it carries no user or password, which this proxy asks for, so the tunnel is
    // refused.
    const ProcessResult refused =
        kestrel({"diagnosticar", "--certificado", "0"}, {{"https_proxy", "http://" + proxy.address()}});
    EXPECT_EQ(refused.exitCode, 9) << refused.out;
    EXPECT_THAT(refused.out, HasSubstr("6. proxy: FALHA — " + proxy.address() + " (variável https_proxy)"));
    EXPECT_THAT(refused.out, HasSubstr("confira o usuário e a senha na variável https_proxy"));
    EXPECT_THAT(refused.out, Not(HasSubstr("linhas 2 e 3")));
}

// A3: the key of an e-CNPJ on a token (a software one made for the test, the key generated on it),
// its certificate from a test CA that gnre-sim requires. The token's row comes after the store
// folder's: with one imported certificate (of another CA) it is row 1, alone it is row 0.
class TokenWithSimulator : public CertificadosWithSimulator {
protected:
    // A PIN no other output holds by chance: outputs are searched for it.
    TokenWithSimulator() : token_(folder().path() / "token", {.userPin = "604127"}) {
        // ca_ and token_ are both built by now, ca_ from its own initializer and token_ from the
        // list above. The certificate is written to a file because the simulator takes its client
        // CA as a path.
        kestrel::pki::writeFile(folder().path() / "ac-token.pem", ca_.certificatePem());
        // The key gets the identifier 01, and the certificate carries the CNPJ of the example
        // batch, so the simulator's CNPJ check accepts it.
        token_.addCertifiedKey(ca_, "01", "EMPRESA TOKEN LTDA", "11222333000181");
    }

    std::string tokenCa() const { return folder().file("ac-token.pem"); }

    // kestrel with the test's token, and without a PIN unless one is given.
    ProcessResult withToken(const std::vector<std::string>& arguments,
                            std::map<std::string, std::string> changed = {},
                            const std::string& input = {}) const {
        // emplace leaves an entry that the caller already gave, so these three are only defaults
        // and a test's own PIN wins. The empty PIN also hides one that may be set in the
        // environment the tests run in.
        changed.emplace("SOFTHSM2_CONF", token_.configuration().string());
        changed.emplace("KESTREL32_PKCS11_MODULES", kestrel::testing::SoftToken::modulePath());
        changed.emplace("KESTREL32_TOKEN_PIN", "");
        return kestrel(arguments, changed, input);
    }

    // The PIN goes through the environment, so no prompt is needed. An empty pin stands for none
    // at all.
    ProcessResult sendBatchWithRow(const std::string& row, const std::string& pin) const {
        const std::string batch = fs::path(KESTREL_EXAMPLES_DIR) / "lote-exemplo.xml";
        return withToken({"lote", batch, "--uf", "29", "--ambiente", "2", "--certificado", row},
                         {{"KESTREL32_TOKEN_PIN", pin}});
    }

    // The place of the token as listar prints it in the last column of the row, with the serial
    // number of this run's token.
    std::string tokenPlace() const { return "token «TOKEN TESTE» (série " + token_.serial() + ")"; }

    kestrel::testing::TestAuthority ca_{"AC TOKEN TESTE"};
    kestrel::testing::SoftToken token_;
};

TEST_F(TokenWithSimulator, ABatchGoesWithTheTokensCertificateOverTls13And12) {
    createAndImport("pasta");  // row 0
    const std::string scenario =
        folder().write("cenario.xml", "<cenario><conferirCertificado codigo=\"101\"/></cenario>").string();
    for (const char* tls : {"", "--tls-portal"}) {
        std::vector<std::string> options{"--cenario", scenario, "--processamento", "0"};
        // The empty string stands for the simulator's default TLS settings and must not be passed
        // on as an empty argument.
        if (*tls) {
            options.push_back(tls);
        }
        // In the first round there is nothing to end or remove, and both calls allow for that. In
        // the second they clear away the previous process and its port file, which startSimulator
        // relies on.
        simulator_.reset();
        fs::remove(folder().path() / "porta");
        ASSERT_NO_FATAL_FAILURE(startSimulator(tokenCa(), options));

        // gnre-sim receives the batch only from a certificate with the emitente's CNPJ: the token's.
        const ProcessResult sent = sendBatchWithRow("1", token_.userPin());
        EXPECT_EQ(sent.exitCode, 0) << tls << "\n" << sent.out << sent.err;
        EXPECT_THAT(sent.out, StartsWith("situação 100")) << tls;
        EXPECT_THAT(sent.err, Not(HasSubstr(token_.userPin())));

        // The certificate in the store folder has the same CNPJ as the token's, but its CA is not
        // the one given to the simulator. It is therefore refused for its CA, with exit code 4,
        // and not by the scenario's check with 101.
        const ProcessResult folderRow = sendBatchWithRow("0", token_.userPin());
        EXPECT_EQ(folderRow.exitCode, 4) << tls << "\n" << folderRow.err;
        EXPECT_THAT(folderRow.err, HasSubstr("O servidor não aceitou o certificado do cliente")) << tls;
    }
    EXPECT_THAT(readFile(folder().path() / "gnre-sim.log"), HasSubstr("GnreLoteRecepcao 100"));
}

TEST_F(TokenWithSimulator, AWrongPinIsOneRefusedLoginAndAPlainText) {
    ASSERT_NO_FATAL_FAILURE(startSimulator(tokenCa()));
    // Nothing is in the store folder, so the token is row 0. The refused login does not end the
    // call: it goes on without a certificate, which is why the server's demand for one is expected
    // as well.
    const ProcessResult wrong = sendBatchWithRow("0", "999999");
    EXPECT_EQ(wrong.exitCode, 4) << wrong.out << wrong.err;
    EXPECT_THAT(wrong.err, HasSubstr("kestrel32: ERRO: PIN incorreto para o token «TOKEN TESTE» (série " +
                                     token_.serial() + "). Nenhuma nova tentativa foi feita"));
    EXPECT_THAT(wrong.err, HasSubstr("O servidor exige um certificado do cliente e nenhum foi apresentado"));
    EXPECT_THAT(wrong.err, Not(HasSubstr("999999")));
    // The row was named: the library's message above says why it was not presented.
    EXPECT_THAT(wrong.err, HasSubstr("kestrel: o certificado da linha 0 não foi apresentado"));
    EXPECT_THAT(wrong.err, Not(HasSubstr("informe o certificado com --certificado N")));

    // With no PIN to use, no login is tried, so none of the token's attempts is spent.
    const ProcessResult noPin = sendBatchWithRow("0", "");
    EXPECT_EQ(noPin.exitCode, 4) << noPin.out << noPin.err;
    EXPECT_THAT(noPin.err, HasSubstr("defina KESTREL32_TOKEN_PIN"));
    EXPECT_THAT(noPin.err, HasSubstr("nenhum login foi tentado"));
}

TEST_F(TokenWithSimulator, ListarNumbersTheTokenAfterTheStoreFolderAndMarksIt) {
    createAndImport("pasta");  // row 0
    const ProcessResult listed = withToken({"certificados", "listar"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_THAT(listed.out, ::testing::ContainsRegex("Chave Privada +Onde\n"));
    EXPECT_THAT(listed.out, ::testing::ContainsRegex(
                                "\n0 +.*EMPRESA DE TESTE LTDA:11222333000181 .* Yes +repositório\n"));
    EXPECT_THAT(listed.out, ::testing::ContainsRegex(
                                "\n1 +.*EMPRESA TOKEN LTDA:11222333000181 +AC TOKEN TESTE .* Yes +token "
                                "«TOKEN TESTE» \\(série " +
                                token_.serial() + "\\)\n"));

    // A second A1 takes row 1; the token's certificate moves after it, the first A1 keeps row 0.
    const ProcessResult created = kestrel({"certificados", "criar-teste", folder().file("segunda"), "--cnpj",
                                           "99888777000100", "--senha-arquivo", passwordFile()});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    ASSERT_EQ(kestrel({"certificados", "importar", folder().file("segunda") + "/empresa-teste.pfx",
                       "--senha-arquivo", passwordFile()})
                  .exitCode,
              0);
    const auto rows = outputLines(withToken({"certificados", "listar"}).out);
    // The line with the store's path, the column headings and three certificates. Row 0 is
    // therefore at index 2, and the token, now row 2, at index 4.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_THAT(rows[2], ::testing::ContainsRegex("^0 .*:11222333000181 .* repositório$"));
    EXPECT_THAT(rows[3], ::testing::ContainsRegex("^1 .*:99888777000100 .* repositório$"));
    EXPECT_THAT(rows[4], StartsWith("2 "));
    EXPECT_THAT(rows[4], HasSubstr("EMPRESA TOKEN LTDA:11222333000181"));
    EXPECT_THAT(rows[4], ::testing::EndsWith(tokenPlace()));

    // The token pulled out: its row is gone, the store folder's stay.
    fs::remove_all(token_.tokenFolder());
    // One line fewer than before: the two leading lines and the two certificates of the store
    // folder.
    EXPECT_EQ(outputLines(withToken({"certificados", "listar"}).out).size(), 4u);
}

TEST_F(TokenWithSimulator, DiagnosticarChecksTheTokenAndLogsInOnlyWithPinStdin) {
    createAndImport("pasta");  // row 0
    ASSERT_NO_FATAL_FAILURE(startSimulator(tokenCa()));
    const std::vector<std::string> diagnose{"diagnosticar", "--certificado", "1"};

    // The right PIN is set in the environment, yet without --pin-stdin the diagnosis only says
    // that it is defined and tries no login. The key stays locked, so the server's acceptance is
    // reported as not checked although the exit code is 0.
    const ProcessResult plain = withToken(diagnose, {{"KESTREL32_TOKEN_PIN", token_.userPin()}});
    EXPECT_EQ(plain.exitCode, 0) << plain.out;
    auto lines = outputLines(plain.out);
    // The token adds steps 5 and 6, which moves the client certificate to 7 and the proxy to 8.
    // With the conclusion that makes nine lines instead of seven.
    ASSERT_EQ(lines.size(), 9u) << plain.out;
    EXPECT_THAT(lines[4],
                StartsWith("5. token: OK — «TOKEN TESTE» (série " + token_.serial() + ") conectado"));
    EXPECT_THAT(lines[5], StartsWith("6. PIN: OK — pedido uma vez por processo; sem tela, lido de "
                                     "KESTREL32_TOKEN_PIN (definida); login não tentado"));
    EXPECT_THAT(lines[6],
                StartsWith("7. certificado do cliente: OK — linha 1, EMPRESA TOKEN LTDA:11222333000181"));
    EXPECT_THAT(lines[6], HasSubstr("CNPJ 11222333000181; aceitação pelo servidor: não conferido"));
    EXPECT_THAT(lines[7], StartsWith("8. proxy: OK"));
    EXPECT_THAT(plain.out + plain.err, Not(HasSubstr(token_.userPin())));

    // withToken fills in an empty PIN here, which counts as not set and gives a warning for step 6
    // rather than a failure.
    const ProcessResult noSetting = withToken(diagnose);
    EXPECT_THAT(noSetting.out, HasSubstr("6. PIN: AVISO — sem tela e sem KESTREL32_TOKEN_PIN"));

    // The PIN now comes from standard input and the login is made. With the key unlocked, the
    // diagnosis can present the certificate and report that the server accepted it in TLS.
    const ProcessResult right =
        withToken({"diagnosticar", "--certificado", "1", "--pin-stdin"}, {}, token_.userPin() + "\n");
    EXPECT_EQ(right.exitCode, 0) << right.out;
    EXPECT_THAT(right.out, HasSubstr("login feito com o PIN da entrada padrão (uma tentativa)"));
    EXPECT_THAT(right.out, HasSubstr("; o servidor aceitou o certificado no TLS"));
    EXPECT_THAT(right.out + right.err, Not(HasSubstr(token_.userPin())));

    // One wrong PIN makes one attempt and no second one. The server's acceptance is then left open
    // and blamed on the login, not on the certificate.
    const ProcessResult wrong =
        withToken({"diagnosticar", "--certificado", "1", "--pin-stdin"}, {}, "999999\n");
    EXPECT_EQ(wrong.exitCode, 9) << wrong.out;
    EXPECT_THAT(wrong.out, HasSubstr("6. PIN: FALHA — "));
    EXPECT_THAT(wrong.out, HasSubstr("PIN incorreto (uma tentativa; nenhuma outra foi feita)"));
    EXPECT_THAT(wrong.out, HasSubstr("aceitação pelo servidor: não conferido (o login no token falhou)"));
    EXPECT_THAT(wrong.out + wrong.err, Not(HasSubstr("999999")));

    // Input that ends without a PIN is not sent to the token as an empty one.
    const ProcessResult empty = withToken({"diagnosticar", "--certificado", "1", "--pin-stdin"}, {}, "");
    EXPECT_THAT(empty.out, HasSubstr("a entrada padrão não trouxe PIN: login não tentado"));

    // DefCertificado.res kept for a key the token does not hold: the later steps are not checked.
    kestrel::pki::writeFile(folder().path() / "app" / "DefCertificado.res",
                            "1\r\ntoken\t" + token_.serial() + "\t02\r\n");
    // The file now names the token by its serial number together with key 02, while the fixture
    // put only key 01 on it. No --certificado is passed, so the diagnosis depends on what the file
    // says.
    const ProcessResult kept = withToken({"diagnosticar"});
    EXPECT_EQ(kept.exitCode, 9) << kept.out;
    lines = outputLines(kept.out);
    // Steps that cannot be checked are still printed, so the number of lines and the numbering
    // stay as they were in the first diagnosis.
    ASSERT_EQ(lines.size(), 9u) << kept.out;
    EXPECT_THAT(lines[0], HasSubstr("certificado do token de série " + token_.serial() + ", chave 02"));
    EXPECT_THAT(lines[4], StartsWith("5. token: FALHA — DefCertificado.res indica o certificado do token de "
                                     "série " +
                                     token_.serial() + " (chave 02), que nenhum token conectado tem"));
    EXPECT_EQ(lines[5], "6. PIN: NÃO VERIFICADO — sem o token");
    EXPECT_EQ(lines[6], "7. certificado do cliente: NÃO VERIFICADO — sem o token");
}

}  // namespace
