// The whole road on one machine: the real kestrel program and the real kestrel32
// library against the real gnre-sim program on 127.0.0.1. One simulator serves the
// whole test process; fault switches are changed through its admin path.
#include <gtest/gtest.h>
#include <httplib.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "library_loader.h"
#include "process_runner.h"
#include "test_support.h"
#include "xml/xsd_schema.h"

namespace {

using namespace std::chrono_literals;
using gnre_sim::XsdSchema;
using gnre_sim::testing::textOf;
using kestrel::testing::BackgroundProcess;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using kestrel::testing::TemporaryFolder;

const std::filesystem::path kKestrel = KESTREL_PROGRAM;
const std::filesystem::path kSimulator = GNRE_SIM_PROGRAM;
const std::string kLibrary = KESTREL32_LIBRARY_FILE;
const std::string kConfigPath = "/gnreWS/services/GnreConfigUF";
// The three bytes of the UTF-8 byte-order mark. readPayloadFile demands them at the start of a
// saved answer and cuts them off; a later test puts them before a batch of its own.
const std::string kUtf8Bom = "\xEF\xBB\xBF";

// A port nothing listens on: bound, read, and released again.
int closedPort() {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero every field, so sin_port is 0 and bind lets the system pick a free port.
    // getsockname below reads back which one it was.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(descriptor);
    // The port is kept in network byte order; without ntohs the caller would put a byte-swapped
    // number into the host setting.
    return ntohs(address.sin_port);
}

// A payload file as the library writes it (byte-order mark, declaration, element).
struct PayloadFile {
    // Owns the whole tree. root points into it, so a PayloadFile must stay alive as long as root
    // is read.
    gnre_sim::XmlDocPtr doc;
    // Stays null when the file could not be parsed; schemaProblem checks for that.
    const xmlNode* root = nullptr;
};

// Reads a file that kestrel saved and returns its parsed tree. A missing mark or a parse error
// marks the test as failed but does not stop it, so a loop over several cases goes on to the next
// one.
PayloadFile readPayloadFile(const std::filesystem::path& file) {
    auto bytes = readFile(file);
    EXPECT_TRUE(bytes.starts_with(kUtf8Bom)) << file;
    auto parsed = gnre_sim::parseUntrustedXml(bytes.substr(kUtf8Bom.size()));
    if (!parsed.doc) {
        ADD_FAILURE() << file << ": " << parsed.error;
        return {};
    }
    // The root is taken before the return because a braced list is evaluated from left to right:
    // by the time the second member is filled, parsed.doc has already been moved from.
    const xmlNode* root = xmlDocGetRootElement(parsed.doc.get());
    return {std::move(parsed.doc), root};
}

// Returns nothing when the payload is valid and the text of the problem when it is not. Callers
// compare with std::nullopt, so that a failed expectation prints the problem.
std::optional<std::string> schemaProblem(const PayloadFile& payload, const char* mainSchema,
                                         const std::filesystem::path& folder = gnre_sim::testing::xsdDir()) {
    if (payload.root == nullptr) {  // the read already failed the test; the next case still runs
        return "nenhum documento";
    }
    return XsdSchema::load(folder / mainSchema)->validate(payload.root);
}

// Keeps one simulator, one loaded library and one set of environment variables in static members
// for the whole suite, while each test gets its own local_ folder. Since the simulator's switches,
// log and stored batches outlive a test, a test that sets a switch clears it again, and the one
// that counts log lines measures from where the log stood at its start.
class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        environment_ = new kestrel::testing::ScopedEnvironment();  // put back when the suite ends
        folder_ = new TemporaryFolder();
        std::filesystem::create_directories(folder_->path() / "app");
        // Needs folder_ and environment_ to exist already: it puts its files in the first and the
        // simulator's address, known only once the program runs, in the second.
        startSimulator();
        // The library reads its settings at every call; kestrel inherits them too.
        environment_->set("KESTREL32_CA_FILE", folder_->path() / "estado" / "ca.pem");
        environment_->set("KESTREL32_APP_DIR", folder_->path() / "app");
        environment_->set("KESTREL32_CONNECT_TIMEOUT", "2");
        // Kept below the 3 that startSimulator passes as --atraso-lento, so a service switched to
        // "lento" runs into the receive time-out. The terminal test, which wants the slow answer
        // to arrive, raises this to 10 for its own runs.
        environment_->set("KESTREL32_RECEIVE_TIMEOUT", "1");
        environment_->set("KESTREL32_CODEPAGE", "UTF-8");
        environment_->set("KESTREL32_LIBRARY", kLibrary);
        // No window and no personal certificates: the library's messages go to standard error.
        environment_->set("KESTREL32_UI", "headless");
        environment_->set("KESTREL32_CERT_STORE", folder_->path() / "certificados");
        // load hands over an owning pointer; release turns it into the raw static one, which
        // TearDownTestSuite must delete.
        library_ = kestrel::cli::Kestrel32::load(kLibrary).release();
    }

    static void TearDownTestSuite() {
        delete library_;
        // The simulator goes before the folder that holds its state and its log, and the
        // environment goes last, because the variables name paths in that folder.
        delete simulator_;
        delete folder_;
        delete environment_;
    }

    static void startSimulator() {
        const auto portFile = folder_->path() / "porta";
        // On a restart the file of the former run is still there. Left in place, it would end the
        // wait below at once and the old port would be read.
        std::filesystem::remove(portFile);
        // The tests of this suite ask for a result straight after sending the batch, without
        // polling, and rely on --processamento 0 for that. The state folder is the same at each
        // start, which lets a restarted simulator find its earlier batches.
        std::vector<std::string> arguments{
            "--estado",        (folder_->path() / "estado").string(),
            "--arquivo-porta", portFile.string(),
            "--atraso-lento",  "3",
            "--processamento", "0",
            "--cenario",       (gnre_sim::testing::examplesDir() / "cenario-exemplo.xml").string()};
        // Without the shared folder the simulator runs without --schemas; the tests that check
        // against the schemas skip themselves then.
        if (kestrel::testing::haveSharedGnreFolder()) {
            arguments.insert(arguments.end(), {"--schemas", gnre_sim::testing::xsdDir().string()});
        }
        simulator_ = new BackgroundProcess(kSimulator, arguments, folder_->path() / "gnre-sim.log");
        // The port file appearing is the sign that the simulator is up. 300 tries of 50 ms give it
        // 15 seconds, after which the assertion below fails and prints its log.
        for (int attempt = 0; attempt < 300 && !std::filesystem::exists(portFile); ++attempt) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(std::filesystem::exists(portFile)) << readFile(folder_->path() / "gnre-sim.log");
        port_ = std::stoi(readFile(portFile));
        const auto host = "127.0.0.1:" + std::to_string(port_);
        // Both environments lead to the simulator, whichever one a call names. This is set again
        // at each start because a restarted simulator may listen on another port.
        environment_->set("KESTREL32_HOST_HOMOLOGACAO", host);
        environment_->set("KESTREL32_HOST_PRODUCAO", host);
    }

    // Stops the simulator, keeps its exit code for the caller, and starts a new one on the same
    // state folder. startSimulator renews port_ and the host variables, so later calls reach the
    // new process.
    static int restartSimulator() {
        const int exitCode = simulator_->stop();
        delete simulator_;
        // If startSimulator throws before it assigns a new process, TearDownTestSuite then deletes
        // a null pointer, not the same object a second time.
        simulator_ = nullptr;
        startSimulator();
        return exitCode;
    }

    static std::string simulatorLog() { return readFile(folder_->path() / "gnre-sim.log"); }

    // Sets (or with an empty mode clears) the switch of the configuration service.
    static void switchConfigService(const std::string& mode) {
        httplib::SSLClient admin("127.0.0.1", port_);
        // The simulator's certificate is checked against the ca.pem in its own state folder, the
        // same file the library is given through KESTREL32_CA_FILE.
        admin.set_ca_cert_path((folder_->path() / "estado" / "ca.pem").string());
        admin.enable_server_certificate_verification(true);
        // For mode "404" the body is "GnreConfigUF=404". Clearing names no service: the DELETE
        // goes to the switches as a whole.
        const auto answer = mode.empty()
                                ? admin.Delete("/gnre-sim/falhas")
                                : admin.Post("/gnre-sim/falhas", "GnreConfigUF=" + mode, "text/plain");
        // The result converts to false when no answer came at all, so it is tested before its
        // status is read.
        ASSERT_TRUE(answer && answer->status == 200) << mode;
    }

    // Runs kestrel once and waits for it to end. The pairs in environment count for this run only;
    // everything else is inherited from the variables the suite has set in this process.
    static ProcessResult kestrel(const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& environment = {}) {
        kestrel::testing::ProcessOptions options;
        options.environment = environment;
        // A run that hangs is cut off here and does not block the whole suite.
        options.timeLimit = 30s;
        return runProcess(kKestrel, arguments, options);
    }

    std::string write(const std::string& name, const std::string& text) const {
        return local_.write(name, text).string();
    }
    std::string file(const std::string& name) const { return local_.file(name); }

    static kestrel::testing::ScopedEnvironment* environment_;
    static TemporaryFolder* folder_;
    static BackgroundProcess* simulator_;
    static kestrel::cli::Kestrel32* library_;
    static int port_;
    // A new folder for each test, so names such as recibo.xml or config.xml can be used again
    // without meeting another test's file.
    TemporaryFolder local_;
};

kestrel::testing::ScopedEnvironment* EndToEnd::environment_ = nullptr;
TemporaryFolder* EndToEnd::folder_ = nullptr;
BackgroundProcess* EndToEnd::simulator_ = nullptr;
kestrel::cli::Kestrel32* EndToEnd::library_ = nullptr;
int EndToEnd::port_ = 0;

// The lines kestrel itself wrote to standard error (the library writes its own notes there too).
std::vector<std::string> kestrelLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream stream(err);
    for (std::string line; std::getline(stream, line);) {
        // Only lines with kestrel's own prefix are kept. A count of one therefore means one
        // message from kestrel, however many notes the library added, and an empty list means
        // kestrel said nothing.
        if (line.starts_with("kestrel: ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string resultQuery(const std::string& receipt) {
    // The inner call has to be qualified: a bare resultQuery would find this very function and
    // call itself without end. The helper supplies the element, and this adds the declaration that
    // a saved file carries.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + gnre_sim::testing::resultQuery(receipt) + "\n";
}

// Sends the example batch, takes the receipt number from the saved answer, asks for the result
// with it, and asks for a state's configuration. Each saved answer is then checked against its
// schema and its code.
TEST_F(EndToEnd, TheWholeRoadOfABatchThroughKestrel) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto logBefore = simulatorLog();
    // The log is shared by the whole suite, so only the growth from here on belongs to this test.
    const auto logLinesBefore = std::count(logBefore.begin(), logBefore.end(), '\n');
    const auto example = (gnre_sim::testing::examplesDir() / "lote-exemplo.xml").string();

    const auto sent =
        kestrel({"lote", example, "--uf", "29", "--forma", "arquivo", "--saida", file("recibo.xml")});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_TRUE(sent.out.starts_with("situação 100")) << sent.out;
    const auto receipt = readPayloadFile(file("recibo.xml"));
    EXPECT_EQ(schemaProblem(receipt, "lote_gnre_recibo_v1.00.xsd"), std::nullopt);
    EXPECT_EQ(textOf(receipt.root, "codigo"), "100");
    const auto number = textOf(receipt.root, "numero");

    const auto query = write("consulta.xml", resultQuery(number));
    const auto result =
        kestrel({"resultado", query, "--uf", "29", "--forma", "arquivo", "--saida", file("resultado.xml")});
    const auto config = kestrel({"config-uf", write("config.xml", gnre_sim::testing::configQuery("BA")),
                                 "--uf", "29", "--forma", "arquivo", "--saida", file("config-uf.xml")});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The summary: each guide with its situation, linha digitável and PIX copia e cola.
    EXPECT_TRUE(result.out.starts_with("situação 402")) << result.out;
    EXPECT_NE(result.out.find("guia 2: UF RJ, valor 89.90, situação 0 (processada)"), std::string::npos)
        << result.out;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 9) << result.out;
    // The PayloadFile made here is a temporary. It lives until the end of the whole expression, so
    // the tree is still there while textOf reads from its root.
    EXPECT_EQ(textOf(readPayloadFile(file("resultado.xml")).root, "qrcodePayload").substr(0, 12),
              "000201010212");
    const auto guides = readPayloadFile(file("resultado.xml"));
    EXPECT_EQ(schemaProblem(guides, "lote_gnre_result_v2.00.xsd"), std::nullopt);
    EXPECT_EQ(textOf(guides.root, "codigo"), "402");
    EXPECT_EQ(gnre_sim::testing::countOf(guides.root, "guia"), 2);
    // The linha digitável holds the 44 digits of the bar code in four groups of 11, each followed
    // by a check digit: 4 times 12 is 48.
    EXPECT_EQ(textOf(guides.root, "linhaDigitavel").size(), 48u);
    EXPECT_EQ(textOf(guides.root, "codigoBarras").size(), 44u);
    ASSERT_EQ(config.exitCode, 0) << config.err;
    const auto state = readPayloadFile(file("config-uf.xml"));
    EXPECT_EQ(schemaProblem(state, "config_uf_v1.00.xsd"), std::nullopt);
    EXPECT_EQ(textOf(state.root, "codigo"), "450");

    const auto log = simulatorLog();
    // One line for each of the three kestrel runs above: lote, resultado and config-uf. A hidden
    // retry or an extra request would show up here as a fourth.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n') - logLinesBefore, 3) << log;
    EXPECT_NE(log.find("GnreLoteRecepcao 100 recibo " + number), std::string::npos) << log;
}

// The example scenario's outcomes as a host sees them through kestrel and kestrel32.
TEST_F(EndToEnd, TheExampleScenarioRefusesAndRejectsAsTheHostExpects) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto example = readFile(gnre_sim::testing::examplesDir() / "lote-exemplo.xml");
    // Writes a copy of the example batch with every occurrence of one text replaced by another and
    // returns the path of the copy. The issuer's CNPJ, for one, is changed wherever the batch
    // repeats it.
    const auto variant = [&](const std::string& name, const std::string& from, const std::string& to) {
        auto batch = example;
        // The search goes on behind the inserted text, so a replacement that contained the
        // searched text could not make the loop run forever.
        for (auto at = batch.find(from); at != std::string::npos; at = batch.find(from, at + to.size())) {
            batch.replace(at, from.size(), to);
        }
        return write(name, batch);
    };
    struct Case {
        std::string batch;
        const char* receptionCode;
        const char* resultCode;  // "" when the batch gets no receipt
        int rejectedGuides;
        // Belongs to the last step of the case: to the sending when the batch gets no receipt,
        // otherwise to the query for the result.
        int exitCode;  // kestrel's: 8 when the service refuses
    };
    // The first three CNPJs are refused at reception. The fourth batch gets its receipt with 100
    // and is refused only when the result is asked. The last keeps its CNPJ and moves the RJ guide
    // to PR: the batch is processed with one guide rejected, which kestrel still reports with exit
    // code 0.
    const Case cases[] = {
        {variant("102.xml", "11222333000181", "10200000000191"), "102", "", 0, 8},
        {variant("154.xml", "11222333000181", "15400000000191"), "154", "", 0, 8},
        {variant("101.xml", "11222333000181", "10100000000191"), "101", "", 0, 8},
        {variant("404.xml", "11222333000181", "40400000000191"), "100", "404", 0, 8},
        {variant("403.xml", "<ufFavorecida>RJ", "<ufFavorecida>PR"), "100", "403", 1, 0},
    };
    for (const auto& testCase : cases) {
        const auto sent =
            kestrel({"lote", testCase.batch, "--uf", "29", "--forma", "arquivo", "--saida", file("r.xml")});
        // For the 404 case the sending must end with 0, although the row says 8; that 8 is checked
        // after the result query below. For the 102 case the 8 is expected right here.
        EXPECT_EQ(sent.exitCode, std::string(testCase.resultCode).empty() ? testCase.exitCode : 0)
            << sent.err;
        // The answer is saved even when the service refuses the batch, so the code can be read
        // from the file in all the cases. r.xml is written anew by each of them.
        const auto receipt = readPayloadFile(file("r.xml"));
        EXPECT_EQ(textOf(receipt.root, "codigo"), testCase.receptionCode) << testCase.batch;
        EXPECT_EQ(schemaProblem(receipt, "lote_gnre_recibo_v1.00.xsd"), std::nullopt) << testCase.batch;
        const auto number = textOf(receipt.root, "numero");
        if (std::string(testCase.resultCode).empty()) {
            // A refused batch has no receipt number, and without one there is no result to ask
            // for.
            EXPECT_EQ(number, "") << testCase.batch;
            continue;
        }
        const auto result = kestrel({"resultado", write("q.xml", resultQuery(number)), "--uf", "29",
                                     "--forma", "arquivo", "--saida", file("res.xml")});
        EXPECT_EQ(result.exitCode, testCase.exitCode) << result.err;
        const auto guides = readPayloadFile(file("res.xml"));
        EXPECT_EQ(textOf(guides.root, "codigo"), testCase.resultCode) << testCase.batch;
        EXPECT_EQ(schemaProblem(guides, "lote_gnre_result_v2.00.xsd"), std::nullopt) << testCase.batch;
        // Each rejected guide is expected to carry one motivosRejeicao: 1 in the 403 case and 0 in
        // the 404 case, where the batch is refused as a whole.
        EXPECT_EQ(gnre_sim::testing::countOf(guides.root, "motivosRejeicao"), testCase.rejectedGuides)
            << testCase.batch;
    }
}

// The guide-query services: a batch is sent and processed, then its guides are looked up
// by the library's exports and by kestrel consulta-guias, with one consulta that finds nothing.
// A PIX guide from the simulator to paper: the result asked with every extra, saved with its
// payment file beside it, printed by guia-pdf, and read back by zbar as a payer's phone and
// a bank's scanner would.
TEST_F(EndToEnd, APixResultIsSavedWithItsPaymentFileAndPrintedWithReadableSymbols) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto example = (gnre_sim::testing::examplesDir() / "lote-exemplo.xml").string();
    ASSERT_EQ(kestrel({"lote", example, "--uf", "29", "--forma", "arquivo", "--saida", file("recibo.xml")})
                  .exitCode,
              0);
    const auto number = textOf(readPayloadFile(file("recibo.xml")).root, "numero");
    // Written out by hand because resultQuery takes only the receipt number, while this test needs
    // the three elements that ask for the guides' PDF, the payment file and the news.
    const std::string query =
        "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><numeroRecibo>" + number +
        "</numeroRecibo><incluirPDFGuias>S</incluirPDFGuias><incluirArquivoPagamento>S"
        "</incluirArquivoPagamento><incluirNoticias>S</incluirNoticias></TConsLote_GNRE>";
    const auto result = kestrel({"resultado", write("consulta.xml", query), "--uf", "29", "--forma",
                                 "arquivo", "--saida", file("resultado.xml")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("notícia do portal ("), std::string::npos) << result.out;
    // The name is derived from --saida: resultado.xml puts resultado-arquivoPagamento.txt beside
    // it.
    EXPECT_NE(result.out.find("arquivo de pagamento gravado em " + file("resultado-arquivoPagamento.txt")),
              std::string::npos)
        << result.out;
    EXPECT_TRUE(
        readFile(file("resultado-arquivoPagamento.txt"))
            .starts_with(
                "nossoNumero;ufFavorecida;valor;dataLimitePagamento;codigoBarras;linhaDigitavel\r\n"));

    const auto printed = kestrel({"guia-pdf", file("resultado.xml"), "--saida", file("guias")});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    // guia-pdf needs only the saved result: it takes the payment file out of it again and puts it
    // in its own output folder.
    EXPECT_TRUE(std::filesystem::exists(file("guias/arquivoPagamento.txt")));
    // The shell gives 0 only when both tools are found. Without them just the reading of the
    // symbols is skipped; the expectations above have already been checked.
    if (std::system("command -v zbarimg >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) not installed";
    }
    // -singlefile leaves the page number out of the name and -gray makes a PGM, so the page is in
    // pagina.pgm. The paths stand in single quotes for the shell.
    ASSERT_EQ(std::system(("pdftoppm -gray -r 300 -singlefile '" + file("guias/guia-1.pdf") + "' '" +
                           file("pagina") + "'")
                              .c_str()),
              0);
    // The exit status is not looked at: if nothing could be read, simbolos.txt does not match the
    // expected text below.
    std::system(
        ("zbarimg -q '" + file("pagina.pgm") + "' > '" + file("simbolos.txt") + "' 2>/dev/null").c_str());
    const auto saved = readPayloadFile(file("resultado.xml"));
    const auto payload = textOf(saved.root, "qrcodePayload");  // the first guide's
    ASSERT_FALSE(payload.empty());
    const std::string qr = "QR-Code:" + payload + "\n";
    // zbarimg writes each symbol on a line of its own after the name of its type. The page must
    // give the same QR code three times and then the bar code, each with exactly the content of
    // the saved result.
    EXPECT_EQ(readFile(file("simbolos.txt")),
              qr + qr + qr + "I2/5:" + textOf(saved.root, "codigoBarras") + "\n");
}

// Sends the batch and fetches its result to learn a real bar code, then runs one set of three
// questions twice: through the library's exports in text form and through kestrel in file form.
TEST_F(EndToEnd, GuideQueriesFindTheGuidesOfABatchByTheExportsAndByKestrel) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto example = (gnre_sim::testing::examplesDir() / "lote-exemplo.xml").string();
    ASSERT_EQ(kestrel({"lote", example, "--uf", "29", "--forma", "arquivo", "--saida", file("recibo.xml")})
                  .exitCode,
              0);
    const auto number = textOf(readPayloadFile(file("recibo.xml")).root, "numero");
    ASSERT_EQ(kestrel({"resultado", write("consulta.xml", resultQuery(number)), "--uf", "29", "--forma",
                       "arquivo", "--saida", file("resultado.xml")})
                  .exitCode,
              0);
    const auto result = readPayloadFile(file("resultado.xml"));
    const auto barCode = textOf(result.root, "codigoBarras");
    ASSERT_EQ(barCode.size(), 44u);

    // The first consulta asks BA for the bar code of its own guide, the second finds the RJ guide
    // by issuer and origin document, and the third asks SP for the BA guide's bar code, which must
    // find nothing. The idConsulta values 1 to 3 tell the answers apart.
    const std::string queries =
        "<TLote_ConsultaGNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">"
        "<consulta><uf>BA</uf><codBarras>" +
        barCode +
        "</codBarras><idConsulta>1</idConsulta>"
        "<tipoConsulta>C</tipoConsulta></consulta>"
        "<consulta><uf>RJ</uf><emitenteId><CNPJ>11222333000181</CNPJ></emitenteId>"
        "<docOrigem tipo=\"24\">35260611222333000181550010000045131000045133</docOrigem>"
        "<idConsulta>2</idConsulta><tipoConsulta>D</tipoConsulta></consulta>"
        "<consulta><uf>SP</uf><codBarras>" +
        barCode +
        "</codBarras><idConsulta>3</idConsulta>"
        "<tipoConsulta>C</tipoConsulta></consulta></TLote_ConsultaGNRE>";

    // The exports, text form: the query batch's receipt, then its result.
    const std::string queryReceipt =
        library_->loteRecepcaoConsulta.text(queries.c_str(), 26, 2, "2.00", 0, 0);
    EXPECT_NE(queryReceipt.find("<ns1:codigo>100</ns1:codigo>"), std::string::npos) << queryReceipt;
    const auto at = queryReceipt.find("<ns1:numero>");
    ASSERT_NE(at, std::string::npos) << queryReceipt;
    // The opening tag is 12 characters long, so the number starts at at + 12. This receipt belongs
    // to the batch of questions, not to the batch of guides sent above.
    const auto queryNumber = queryReceipt.substr(at + 12, 10);
    const std::string found = library_->resultadoLoteConsulta.text(
        gnre_sim::testing::resultQuery(queryNumber).c_str(), 26, 2, "2.00", 0, 0);
    // With one of the three questions unanswered, the batch as a whole ends in 403, yet the guides
    // that were found are still in the answer.
    EXPECT_NE(found.find("<ns1:codigo>403</ns1:codigo>"), std::string::npos) << found;
    EXPECT_NE(found.find("<ns1:codigoBarras>" + barCode + "</ns1:codigoBarras>"), std::string::npos) << found;

    // kestrel consulta-guias, file form, with the answers checked against the schemas.
    const auto sent = kestrel({"consulta-guias", "enviar", write("consultas.xml", queries), "--uf", "26",
                               "--forma", "arquivo", "--saida", file("recibo-consulta.xml")});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const auto receipt = readPayloadFile(file("recibo-consulta.xml"));
    EXPECT_EQ(schemaProblem(receipt, "lote_gnre_recibo_v1.00.xsd"), std::nullopt);
    const auto asked = kestrel({"consulta-guias", "resultado",
                                write("consulta-guias.xml", resultQuery(textOf(receipt.root, "numero"))),
                                "--uf", "26", "--forma", "arquivo", "--saida", file("guias.xml")});
    ASSERT_EQ(asked.exitCode, 0) << asked.err;
    EXPECT_TRUE(asked.out.starts_with("situação 403")) << asked.out;
    const auto guides = readPayloadFile(file("guias.xml"));
    EXPECT_EQ(schemaProblem(guides, "lote_gnre_result_consulta_v2.00.xsd"), std::nullopt);
    // The entries stand in the order of the questions, and the one that found nothing has an entry
    // too, so three are expected and the index is the question's position less one.
    const auto guias = gnre_sim::childElements(gnre_sim::testing::firstDescendant(guides.root, "resultado"));
    ASSERT_EQ(guias.size(), 3u);
    EXPECT_EQ(textOf(guias[0], "codigoBarras"), barCode);
    EXPECT_EQ(textOf(guias[1], "ufFavorecida"), "RJ");
    EXPECT_EQ(textOf(guias[1], "situacaoGuia"), "0");
    // The guide's number is the receipt of the batch that carried it followed by its place in that
    // batch in two digits. The RJ guide is the second, hence 02.
    EXPECT_EQ(textOf(guias[1], "nossoNumero"), number + "02");
    EXPECT_EQ(textOf(guias[2], "situacaoGuia"), "1");
    EXPECT_EQ(textOf(guias[2], "descricao"), "Guia não encontrada");
    EXPECT_EQ(textOf(guias[2], "idConsulta"), "3");
}

// A saved file keeps its byte-order mark and declaration; the library sends the message
// without them, as the portal's parser demands. The same envelope with the declaration
// left in the middle is refused by gnre-sim as by the portal.
TEST_F(EndToEnd, TheLibraryRoadPassesTheStrictParserThatRefusesAMidEnvelopeDeclaration) {
    const auto saved = readFile(gnre_sim::testing::examplesDir() / "lote-exemplo.xml");
    // The second half of the test depends on this: without a declaration in the example, the
    // envelope built below would have nothing for the parser to refuse.
    ASSERT_TRUE(saved.starts_with("<?xml"));
    // This local name hides the fixture's file(), so the output path below is built by adding to
    // the string.
    const auto file = write("lote-bom.xml", kUtf8Bom + saved);
    const auto sent =
        kestrel({"lote", file, "--uf", "29", "--forma", "arquivo", "--saida", file + ".recibo"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(textOf(readPayloadFile(file + ".recibo").root, "codigo"), "100");

    // Goes past the library and posts an envelope directly, since the library would take the
    // declaration out before sending.
    httplib::SSLClient raw("127.0.0.1", port_);
    raw.set_ca_cert_path((folder_->path() / "estado" / "ca.pem").string());
    raw.enable_server_certificate_verification(true);
    const auto envelope = gnre_sim::testing::libraryEnvelope(gnre_sim::Service::LoteRecepcao, saved);
    const auto answer =
        raw.Post("/gnreWS/services/GnreLoteRecepcao", envelope, "application/soap+xml; charset=utf-8");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    EXPECT_NE(answer->body.find("<soapenv:Value>soapenv:Server.userException</soapenv:Value>"),
              std::string::npos)
        << answer->body;
    // The line is fixed, but the column is left open because it depends on the length of the
    // envelope before the declaration.
    EXPECT_NE(answer->body.find("org.xml.sax.SAXParseException; lineNumber: 1; columnNumber: "),
              std::string::npos)
        << answer->body;
}

TEST_F(EndToEnd, UnknownReceiptAndUnknownRevenueAreRefusalsWithTheirOwnExitCode) {
    const auto query = write("consulta.xml", resultQuery("2699999999"));
    // The same refused query is run twice: plain for the summary and with --xml for the answer
    // itself. Both must end with 8, so --xml changes what is printed and not the exit code.
    const auto result = kestrel({"resultado", query, "--uf", "SP"});
    const auto raw = kestrel({"resultado", query, "--uf", "SP", "--xml"});
    // The answer is saved over the query file. The 452 looked for in that file below can therefore
    // only come from the answer.
    const auto config =
        kestrel({"config-uf", write("config.xml", gnre_sim::testing::configQuery("AC", "999999")), "--uf",
                 "AC", "--saida", file("config.xml")});

    EXPECT_EQ(result.exitCode, 8) << result.err;
    EXPECT_TRUE(result.out.starts_with("situação 602")) << result.out;
    EXPECT_EQ(raw.exitCode, 8) << raw.err;
    EXPECT_NE(raw.out.find("<ns1:codigo>602</ns1:codigo>"), std::string::npos) << raw.out;
    EXPECT_EQ(config.exitCode, 8) << config.err;
    EXPECT_TRUE(config.out.starts_with("situação 452")) << config.out;
    EXPECT_NE(config.out.find("resposta gravada em " + file("config.xml")), std::string::npos) << config.out;
    EXPECT_NE(readFile(file("config.xml")).find("<ns1:codigo>452</ns1:codigo>"), std::string::npos);
}

// script(1) runs kestrel on a terminal of its own; what the terminal showed is its output.
TEST_F(EndToEnd, ASlowCallShowsAStatusLineOnlyOnATerminal) {
    const std::filesystem::path script = "/usr/bin/script";
    if (!std::filesystem::exists(script)) {
        GTEST_SKIP() << "script (bsdutils) is not installed";
    }
    const auto input = write("config.xml", gnre_sim::testing::configQuery("BA"));
    // Longer than the simulator's slow answer, so the call ends well after some seconds of
    // waiting, long enough for the status line to appear.
    const std::map<std::string, std::string> patient{{"KESTREL32_RECEIVE_TIMEOUT", "10"}};
    switchConfigService("lento");
    kestrel::testing::ProcessOptions options;
    options.environment = patient;
    options.timeLimit = 30s;
    // With -e script ends with kestrel's exit code, -q drops its own messages, and the typescript
    // goes to /dev/null. On a terminal both of kestrel's streams arrive together, so only out is
    // examined.
    const auto onTerminal = runProcess(
        script, {"-qec", kKestrel.string() + " config-uf '" + input + "' --uf 29", "/dev/null"}, options);
    const auto piped = kestrel({"config-uf", input, "--uf", "29"}, patient);
    // Cleared before the expectations, since the other tests use the same simulator.
    switchConfigService("");

    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.out;
    // The carriage return goes to the start of the line and the escape sequence erases it to its
    // end, so each new second overwrites the one before.
    EXPECT_NE(onTerminal.out.find("\r\033[Kkestrel: aguardando a resposta do serviço (TConfigUf)... 1 s"),
              std::string::npos)
        << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("(TConfigUf)... 2 s"), std::string::npos) << onTerminal.out;
    EXPECT_EQ(piped.exitCode, 0) << piped.err;
    // Through pipes the same wait must leave no trace in either stream, or a calling program would
    // find status text among the results.
    EXPECT_EQ(piped.err.find("aguardando"), std::string::npos) << piped.err;
    EXPECT_EQ(piped.out.find("aguardando"), std::string::npos) << piped.out;
}

TEST_F(EndToEnd, FaultSwitchesAsTheLibraryReportsThem) {
    const std::string query = gnre_sim::testing::configQuery("BA");
    const auto input = write("config.xml", query);
    struct Case {
        const char* mode;
        const char* textStart;  // of the text form's result
        const char* textPart;
        int fileCode;  // of the file form
    };
    // The two forms report one failure differently: the text form begins with -1 and the message,
    // while the file form returns -2. A SOAP fault counts as an answer, so there the text is the
    // envelope and the file form returns 0.
    const Case cases[] = {
        {"404", "-1 ERRO: Exception disparada durante transmissão. Mensagem: ", "404", -2},
        {"html", "-1 ERRO: Exception disparada durante transmissão. Mensagem: ", "text/html", -2},
        {"lento", "-1 ERRO: Exception disparada durante transmissão. Mensagem: ", "", -2},
        {"derrubar", "-1 ERRO: Exception disparada durante transmissão. Mensagem: ", "", -2},
        {"500", "<?xml", "soapenv:Server.userException", 0},  // a fault comes back whole
    };
    for (const auto& [mode, textStart, textPart, fileCode] : cases) {
        switchConfigService(mode);

        const std::string text = library_->configUF.text(query.c_str(), 29, 2, "1.00", 0, 0);
        const int code =
            library_->configUF.file(input.c_str(), file("saida.xml").c_str(), 29, 2, "1.00", 0, 0);

        EXPECT_TRUE(text.starts_with(textStart)) << mode << ": " << text;
        // For "lento" and "derrubar" the part is empty. find then gives 0, so only the start of
        // the text is really checked for them.
        EXPECT_NE(text.find(textPart), std::string::npos) << mode << ": " << text;
        EXPECT_EQ(code, fileCode) << mode;
    }
    switchConfigService("html");
    // An answer that is not XML counts as a failed transmission, exit code 4, while the SOAP fault
    // below has a code of its own, 7.
    EXPECT_EQ(kestrel({"config-uf", input, "--uf", "29"}).exitCode, 4);
    switchConfigService("500");
    // A fault reads as sentences; the envelope itself only with --xml.
    const auto fault = kestrel({"config-uf", input, "--uf", "29"});
    EXPECT_EQ(fault.exitCode, 7);
    // Without --xml the fault goes to standard error alone, so a caller reading standard output
    // gets nothing it could take for a result.
    EXPECT_EQ(fault.out, "");
    EXPECT_NE(fault.err.find("kestrel: falha SOAP: o serviço falhou ao tratar a chamada (código "
                             "soapenv:Server.userException)\nkestrel: motivo dado pelo serviço: "),
              std::string::npos)
        << fault.err;
    EXPECT_NE(fault.err.find("kestrel: o que fazer: tente de novo mais tarde"), std::string::npos)
        << fault.err;
    EXPECT_NE(fault.err.find("rode de novo com --xml"), std::string::npos) << fault.err;
    const auto whole = kestrel({"config-uf", input, "--uf", "29", "--xml"});
    EXPECT_EQ(whole.exitCode, 7);
    EXPECT_NE(whole.out.find("<soapenv:Fault>"), std::string::npos) << whole.out;
    switchConfigService("");
    // Shows that the fault was the switch's and that the service is back to normal for the tests
    // that follow.
    EXPECT_EQ(kestrel({"config-uf", input, "--uf", "29"}).exitCode, 0);
}

TEST_F(EndToEnd, RefusedParametersAndAnUnreachableServiceEndInOneLine) {
    const auto input = write("config.xml", gnre_sim::testing::configQuery("BA"));
    const auto output = file("saida.xml");

    // Three failures from three places, each with its own exit code: kestrel's check of its
    // arguments gives 2, the library's refusal of the state gives 3, and a connection nobody
    // accepts gives 4.
    const auto badEnvironment =
        kestrel({"config-uf", input, "--uf", "29", "--ambiente", "3", "--saida", output});
    const auto badState = kestrel({"config-uf", input, "--uf", "99", "--saida", output});
    const auto unreachable =
        kestrel({"config-uf", input, "--uf", "29", "--saida", output},
                {{"KESTREL32_HOST_HOMOLOGACAO", "127.0.0.1:" + std::to_string(closedPort())}});

    EXPECT_EQ(badEnvironment.exitCode, 2);  // kestrel checks --ambiente before the library sees it
    // The lengths are those of the expected beginnings: "kestrel: " has 9 characters and
    // "--ambiente:" has 11, which makes 20; with "-4 ERRO" it is 9 and 7, so 16.
    EXPECT_EQ(kestrelLines(badEnvironment.err).at(0).substr(0, 20), "kestrel: --ambiente:")
        << badEnvironment.err;
    EXPECT_EQ(badState.exitCode, 3);
    EXPECT_EQ(kestrelLines(badState.err).at(0).substr(0, 16), "kestrel: -4 ERRO") << badState.err;
    EXPECT_EQ(unreachable.exitCode, 4);
    EXPECT_EQ(kestrelLines(unreachable.err).at(0).substr(0, 16), "kestrel: -1 ERRO") << unreachable.err;
    for (const auto& result : {badEnvironment, badState, unreachable}) {
        EXPECT_EQ(kestrelLines(result.err).size(), 1u) << result.err;  // the library may add its own notes
    }
    // All three runs named this file; none of them may leave one behind that a host could take for
    // an answer.
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST_F(EndToEnd, ARestartKeepsTheReceipts) {
    const auto example = (gnre_sim::testing::examplesDir() / "lote-exemplo.xml").string();
    const auto sent = kestrel({"lote", example, "--uf", "29", "--xml"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    const auto number = sent.out.substr(sent.out.find("<ns1:numero>") + 12, 14);

    // The simulator must end in good order. The query below then goes to a new process, which can
    // know the receipt only from the state folder.
    EXPECT_EQ(restartSimulator(), 0);
    const auto result = kestrel({"resultado", write("consulta.xml", resultQuery(number)), "--uf", "29"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with("situação 402")) << result.out;
    EXPECT_NE(result.out.find("recibo " + number), std::string::npos) << result.out;
    EXPECT_NE(simulatorLog().find("lote(s) guardado(s)"), std::string::npos);
}

}  // namespace
