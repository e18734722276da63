// kestrel enviar, config-uf --guardar and validar --config-uf-guardada against the real
// gnre-sim program on 127.0.0.1, through the real kestrel32 library.
#include <gtest/gtest.h>
#include <httplib.h>
#include <kestrel/testing/full_disk.h>
#include <kestrel/testing/shared_material.h>
#include <kestrel/testing/temporary_folder.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <thread>

#include "process_runner.h"
#include "send_journal.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kestrel::testing::BackgroundProcess;
using kestrel::testing::ProcessResult;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using kestrel::testing::TemporaryFolder;

const fs::path kKestrel = KESTREL_PROGRAM;
const fs::path kSimulator = GNRE_SIM_PROGRAM;

// The simulator is shared by the suite, but the journal, the cache and the certificate folder lie
// in each test's own local_ folder. Every test therefore starts with an empty journal, while the
// count of stored batches grows from test to test and is always compared with an earlier reading.
class EnviarEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new TemporaryFolder();
        const auto portFile = folder_->path() / "porta";
        // Unlike the other suite's, this simulator gets no --processamento, so the tests that need
        // a result let kestrel wait for it with --aguardar.
        simulator_ = new BackgroundProcess(kSimulator,
                                           {"--estado", (folder_->path() / "estado").string(),
                                            "--arquivo-porta", portFile.string(), "--atraso-lento", "3"},
                                           folder_->path() / "gnre-sim.log");
        // Waits up to 15 seconds, 300 times 50 ms, for the file through which the simulator tells
        // its port.
        for (int attempt = 0; attempt < 300 && !fs::exists(portFile); ++attempt) {
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(fs::exists(portFile)) << readFile(folder_->path() / "gnre-sim.log");
        port_ = std::stoi(readFile(portFile));
    }
    static void TearDownTestSuite() {
        delete simulator_;
        delete folder_;
    }

    // Sets the fault switch of one service; an empty mode clears every switch.
    static void switchService(const std::string& service, const std::string& mode) {
        httplib::SSLClient admin("127.0.0.1", port_);
        admin.set_ca_cert_path((folder_->path() / "estado" / "ca.pem").string());
        admin.enable_server_certificate_verification(true);
        // With an empty mode the service name plays no part, which is why a test can clear with
        // two empty strings.
        const auto answer = mode.empty() ? admin.Delete("/gnre-sim/falhas")
                                         : admin.Post("/gnre-sim/falhas", service + "=" + mode, "text/plain");
        ASSERT_TRUE(answer && answer->status == 200) << service << "=" << mode;
    }

    ProcessResult kestrel(const std::vector<std::string>& arguments) const {
        kestrel::testing::ProcessOptions options;
        const auto host = "127.0.0.1:" + std::to_string(port_);
        // The settings are given to each run and not set in this process. The receive time-out of
        // 1 is below the simulator's slow delay of 3, and KESTREL_ENVIOS and XDG_CACHE_HOME keep
        // the journal and the saved state configurations out of the user's own folders.
        options.environment = {
            {"KESTREL32_LIBRARY", KESTREL32_LIBRARY_FILE},
            {"KESTREL32_HOST_HOMOLOGACAO", host},
            {"KESTREL32_HOST_PRODUCAO", host},
            {"KESTREL32_CA_FILE", (folder_->path() / "estado" / "ca.pem").string()},
            {"KESTREL32_APP_DIR", local_.path().string()},
            {"KESTREL32_CONNECT_TIMEOUT", "2"},
            {"KESTREL32_RECEIVE_TIMEOUT", "1"},
            {"KESTREL32_UI", "headless"},
            {"KESTREL32_CERT_STORE", (local_.path() / "certificados").string()},
            {"KESTREL_ENVIOS", journal().string()},
            {"XDG_CACHE_HOME", (local_.path() / "cache").string()},
        };
        // Above the 60 that the tests give as --tempo-maximo, so kestrel's own limit is reached
        // first and its exit code can be seen.
        options.timeLimit = 120s;
        return runProcess(kKestrel, arguments, options);
    }

    fs::path journal() const { return local_.path() / "envios"; }

    // The batches gnre-sim keeps, one file each.
    static long storedBatches() {
        // Before the simulator has kept its first batch the folder may not exist; iterating over
        // it would throw, so that case counts as 0.
        const auto folder = folder_->path() / "estado" / "lotes";
        return fs::exists(folder) ? std::distance(fs::directory_iterator(folder), fs::directory_iterator())
                                  : 0;
    }

    // The example batch, made unique to the test (its first guide's identificadorGuia), since the
    // simulator, as the portal, answers a batch equal to an earlier one with the earlier receipt.
    std::string batch(const std::string& name) const { return local_.write(name, batchText()).string(); }
    static std::string batchText() {
        // Counted up before use, so the first batch of the process carries 101 and the next 102. A
        // test that needs one batch twice must keep the file or text and not call this again.
        static int sequence = 100;
        auto text = readFile(gnre_sim::testing::examplesDir() / "lote-exemplo.xml");
        const std::string first = "<identificadorGuia>1</identificadorGuia>";
        const auto at = text.find(first);
        EXPECT_NE(at, std::string::npos);
        text.replace(at, first.size(),
                     "<identificadorGuia>" + std::to_string(++sequence) + "</identificadorGuia>");
        return text;
    }

    // The journal's only record.
    fs::path record() const {
        std::vector<fs::path> records;
        for (const auto& entry : fs::directory_iterator(journal())) {
            // Only .envio files are records; anything else lying in the journal folder is passed
            // over.
            if (entry.path().extension() == ".envio") {
                records.push_back(entry.path());
            }
        }
        EXPECT_EQ(records.size(), 1u);
        // Without a record the test has already failed; the empty path avoids calling front on an
        // empty vector.
        return records.empty() ? fs::path() : records.front();
    }

    // Puts the record back where a run killed during the call leaves it: "enviando", written at
    // `written` (before the call, so nothing of the answer in it).
    void leaveRecordSending(std::chrono::system_clock::time_point written) const {
        const auto file = record();
        auto entry = kestrel::cli::parseEntry(readFile(file));
        ASSERT_TRUE(entry.has_value());
        // Only what identifies the batch is carried over. All other members take their initial
        // values, which drops the receipt and puts the state back to the one before an answer.
        const kestrel::cli::JournalEntry sending{entry->hash, entry->batchFile, entry->uf, entry->ambiente};
        auto stamped = sending;
        const std::time_t seconds = std::chrono::system_clock::to_time_t(written);
        // The time is written in UTC, as the Z at its end says. It takes 20 characters and a
        // terminator, so the buffer of 32 is enough.
        std::tm parts{};
        ::gmtime_r(&seconds, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
        stamped.updated = text;
        // local_.write takes a name inside its folder, so the record's full path is made relative
        // first. The old record is overwritten under the same name.
        local_.write(fs::relative(file, local_.path()).string(), kestrel::cli::serializeEntry(stamped));
    }

    static TemporaryFolder* folder_;
    static BackgroundProcess* simulator_;
    static int port_;
    TemporaryFolder local_;
};

TemporaryFolder* EnviarEndToEnd::folder_ = nullptr;
BackgroundProcess* EnviarEndToEnd::simulator_ = nullptr;
int EnviarEndToEnd::port_ = 0;

TEST_F(EnviarEndToEnd, RunTwiceTheBatchIsSentOnceAndEndsWithItsResult) {
    const auto lote = batch("lote.xml");
    const long before = storedBatches();
    // Used unchanged for both runs, so the second differs from the first only in what the journal
    // already knows.
    const std::vector<std::string> command = {"enviar",      lote,  "--uf",         "29",  "--aguardar",
                                              "--intervalo", "0.2", "--tentativas", "100", "--tempo-maximo",
                                              "60"};

    const auto first = kestrel(command);
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("lote recebido pelo portal, recibo "), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("lote processado: situação 402"), std::string::npos) << first.out;
    // The output names come from the batch's: lote.xml gives lote-recibo.xml and
    // lote-resultado.xml in the same folder.
    const auto result = readFile(local_.path() / "lote-resultado.xml");
    EXPECT_NE(result.find("TResultLote_GNRE"), std::string::npos);
    EXPECT_NE(readFile(local_.path() / "lote-recibo.xml").find("TRetLote_GNRE"), std::string::npos);

    const auto second = kestrel(command);
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_NE(second.out.find("já foi enviado"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("resultado em " + (local_.path() / "lote-resultado.xml").string()),
              std::string::npos)
        << second.out;
    // After two runs there is one batch more than before. The journal stopped the second sending,
    // as the message checked above shows.
    EXPECT_EQ(storedBatches(), before + 1);

    // The journal is the user's alone.
    struct stat status {};
    ASSERT_EQ(::stat(journal().c_str(), &status), 0);
    // The mask leaves only the permission bits, since st_mode also holds the file type. The folder
    // must be closed to group and others, and below so must each record.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    int records = 0;
    for (const auto& entry : fs::directory_iterator(journal())) {
        if (entry.path().extension() == ".envio") {
            ++records;
            ASSERT_EQ(::stat(entry.path().c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 0777, 0600u);
            EXPECT_NE(readFile(entry.path()).find("estado=processado"), std::string::npos);
        }
    }
    EXPECT_EQ(records, 1);
}

TEST_F(EnviarEndToEnd, WithoutWaitingTheReceiptIsKeptAndALaterRunFetchesTheResult) {
    const auto lote = batch("lote.xml");
    const long before = storedBatches();
    const auto sent = kestrel({"enviar", lote, "--uf", "29"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    // A run that does not wait ends well and names the option that fetches the result later.
    EXPECT_NE(sent.out.find("--aguardar"), std::string::npos) << sent.out;
    EXPECT_FALSE(fs::exists(local_.path() / "lote-resultado.xml"));

    // The same command with --aguardar picks up at the kept receipt: it fetches the result and
    // does not send the batch a second time.
    const auto resumed = kestrel({"enviar", lote, "--uf", "29", "--aguardar", "--intervalo", "0.2"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_NE(resumed.out.find("já foi enviado e recebido"), std::string::npos) << resumed.out;
    EXPECT_TRUE(fs::exists(local_.path() / "lote-resultado.xml"));
    EXPECT_EQ(storedBatches(), before + 1);
}

TEST_F(EnviarEndToEnd, ATimeOutAfterSendingIsAnUnknownSituationThatIsNeverResentBlindly) {
    const auto lote = batch("lote.xml");
    // The delay makes kestrel give up after the request has gone out, so it cannot tell whether
    // the batch was received. That is the doubt exit code 12 stands for.
    switchService("GnreLoteRecepcao", "lento");
    const auto timedOut = kestrel({"enviar", lote, "--uf", "29"});
    switchService("", "");
    EXPECT_EQ(timedOut.exitCode, 12) << timedOut.out << timedOut.err;
    EXPECT_NE(timedOut.err.find("situação desconhecida"), std::string::npos) << timedOut.err;
    EXPECT_NE(timedOut.err.find("--reenviar"), std::string::npos) << timedOut.err;
    // The slow answer may still reach the simulator's store after the time-out.
    std::this_thread::sleep_for(4s);

    // Read only after the pause, so a batch the simulator stores late is already counted and
    // cannot be mistaken for a second sending.
    const long before = storedBatches();
    const auto again = kestrel({"enviar", lote, "--uf", "29"});
    EXPECT_EQ(again.exitCode, 12) << again.out << again.err;
    EXPECT_NE(again.out.find("nada foi reenviado"), std::string::npos) << again.out;
    EXPECT_EQ(storedBatches(), before);

    // Sent again only when asked; the simulator, as the portal, knows the batch from the
    // request that timed out and answers with its receipt.
    const auto resent = kestrel({"enviar", lote, "--uf", "29", "--reenviar"});
    EXPECT_EQ(resent.exitCode, 0) << resent.out << resent.err;
    EXPECT_NE(resent.out.find("lote recebido pelo portal, recibo "), std::string::npos) << resent.out;
    EXPECT_EQ(storedBatches(), before);
}

TEST_F(EnviarEndToEnd, ARefusedParameterSendsNothingAndTheNextRunSends) {
    const auto lote = batch("lote.xml");
    const auto refused = kestrel({"enviar", lote, "--uf", "99"});  // the library refuses iUF: nothing sent
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    const long before = storedBatches();
    // The refused run must not leave the batch in doubt: the corrected command sends it without
    // --reenviar, which a record of unknown situation would demand.
    const auto sent = kestrel({"enviar", lote, "--uf", "29"});
    EXPECT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    EXPECT_EQ(storedBatches(), before + 1);
}

TEST_F(EnviarEndToEnd, KeptStateConfigurationsCheckABatchOffline) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const auto query = local_.write("consulta-ba.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                                                           gnre_sim::testing::configQuery("BA") + "\n");
    // Only BA's configuration is kept. The offline check below depends on it, and on RJ's not
    // being there.
    const auto kept = kestrel({"config-uf", query.string(), "--uf", "29", "--guardar"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_NE(kept.err.find("configuração guardada em " +
                            (local_.path() / "cache/kestrel/config-uf/2/BA.xml").string()),
              std::string::npos)
        << kept.err;

    // Guide 1 of the example is for BA, receita 100099, which BA asks the invoice key (campo 52) of.
    auto text = readFile(gnre_sim::testing::examplesDir() / "lote-exemplo.xml");
    // Cuts out the first camposExtras from its opening tag to the end of its closing tag, whose
    // length is added because find gives only where it begins. The batch stays well formed, but
    // guide 1 loses its invoice key.
    const auto extras = text.find("<camposExtras>");
    const auto extrasEnd = text.find("</camposExtras>") + std::string("</camposExtras>").size();
    text.erase(extras, extrasEnd - extras);
    const auto lote = local_.write("sem-chave.xml", text);

    const auto checked = kestrel({"validar", lote.string(), "--esquemas",
                                  gnre_sim::testing::xsdDir().string(), "--config-uf-guardada"});
    EXPECT_EQ(checked.exitCode, 10) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("guia 1 (BA, receita 100099), item 1"), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("campo camposExtras/campoExtra[codigo=52] [camposAdicionais]"),
              std::string::npos)
        << checked.out;
    // No configuration was kept for RJ, so guide 2 cannot be checked against one and gets a
    // warning, not an error.
    EXPECT_NE(checked.out.find("aviso: guia 2 (RJ)"), std::string::npos) << checked.out;

    // The untouched batch has the invoice key and passes. Guide 2's state still has no kept
    // configuration, which does not change the exit code.
    const auto whole = kestrel({"validar", (gnre_sim::testing::examplesDir() / "lote-exemplo.xml").string(),
                                "--esquemas", gnre_sim::testing::xsdDir().string(), "--config-uf-guardada"});
    EXPECT_EQ(whole.exitCode, 0) << whole.out << whole.err;
}

TEST_F(EnviarEndToEnd, FromAnNfeToItsPrintedGuide) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    const auto query = local_.write("consulta-ba.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                                                           gnre_sim::testing::configQuery("BA") + "\n");
    // Has to come first: guias-da-nfe is run with --config-uf-guardada and needs BA's kept
    // configuration.
    ASSERT_EQ(kestrel({"config-uf", query.string(), "--uf", "29", "--guardar"}).exitCode, 0);

    // SP to BA, DIFAL 40.00 with FCP 20.00; the sample's fictitious CPF is replaced by a valid one,
    // and the due date is unique to this run, since the portal answers an equal batch with its earlier
    // receipt.
    const auto lote = local_.path() / "lote.xml";
    // --escolha names the state, the field and the value, here BA, contribuinteDestinatario.CPF
    // and the valid number.
    const auto made = kestrel(
        {"guias-da-nfe", (kestrel::testing::sharedNfeFolder() / "samples" / "NFe.xml").string(),
         "--config-uf-guardada", "--esquemas", gnre_sim::testing::xsdDir().string(), "--escolha",
         "BA:contribuinteDestinatario.CPF=12345678909", "--vencimento", "hoje", "--saida", lote.string()});
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;

    const auto sent = kestrel({"enviar", lote.string(), "--uf", "29", "--aguardar", "--intervalo", "0.2",
                               "--tentativas", "100", "--tempo-maximo", "60"});
    ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    EXPECT_NE(sent.out.find("lote processado"), std::string::npos) << sent.out;

    // The chain is joined by files: enviar saved lote-resultado.xml beside the batch, and guia-pdf
    // prints from it alone.
    const auto printed = kestrel({"guia-pdf", (local_.path() / "lote-resultado.xml").string(), "--saida",
                                  (local_.path() / "guias").string()});
    ASSERT_EQ(printed.exitCode, 0) << printed.out << printed.err;
    EXPECT_TRUE(fs::exists(local_.path() / "guias" / "guia-1.pdf")) << printed.out;
}

// A Windows editor saving the batch again (CR LF, a byte-order mark) makes the same batch.
TEST_F(EnviarEndToEnd, TheSameBatchSavedAgainWithCrLfIsNotSentAgain) {
    const auto lote = batch("lote.xml");
    const auto first = kestrel({"enviar", lote, "--uf", "29"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;

    std::string resaved = "\xEF\xBB\xBF";
    for (const char c : readFile(lote)) {
        // Each LF becomes CR LF and every other byte stays, so the file differs in its bytes but
        // not in its content. It replaces lote.xml under the same name.
        resaved += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    local_.write("lote.xml", resaved);
    const auto again = kestrel({"enviar", lote, "--uf", "29"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("já foi enviado e recebido"), std::string::npos) << again.out;
    // Not even the announcement of a sending may appear, so the record was found although the
    // bytes had changed.
    EXPECT_EQ(again.out.find("enviando o lote"), std::string::npos) << again.out;
}

// A run killed after it saved lote-recibo.xml but before its record said "recebido".
TEST_F(EnviarEndToEnd, AReceiptSavedAfterTheRecordSettlesARecordLeftSending) {
    using std::chrono::system_clock;
    const auto lote = batch("lote.xml");
    const auto sent = kestrel({"enviar", lote, "--uf", "29"});
    ASSERT_EQ(sent.exitCode, 0) << sent.out << sent.err;
    const long stored = storedBatches();
    const auto receiptFile = local_.path() / "lote-recibo.xml";

    // A receipt older than the record is an earlier batch's: the situation stays unknown.
    fs::last_write_time(receiptFile, fs::file_time_type::clock::now() - 2h);
    // The receipt is now two hours old and the record one hour old. The receipt was thus there
    // before this sending began and proves nothing about it, so the run must end with 12.
    leaveRecordSending(system_clock::now() - 1h);
    const auto stale = kestrel({"enviar", lote, "--uf", "29"});
    EXPECT_EQ(stale.exitCode, 12) << stale.out << stale.err;
    EXPECT_NE(stale.err.find("situação desconhecida"), std::string::npos) << stale.err;

    // Now the receipt is newer than the record, so it can only be the answer to this sending. The
    // next run takes it over into the journal and ends with 0.
    fs::last_write_time(receiptFile, fs::file_time_type::clock::now());
    const auto settled = kestrel({"enviar", lote, "--uf", "29"});
    EXPECT_EQ(settled.exitCode, 0) << settled.out << settled.err;
    EXPECT_NE(settled.out.find("recibo gravado em " + receiptFile.string() + " foi registrado"),
              std::string::npos)
        << settled.out;
    EXPECT_NE(settled.out.find("já foi enviado e recebido"), std::string::npos) << settled.out;
    EXPECT_NE(readFile(record()).find("estado=recebido"), std::string::npos);

    const auto resumed = kestrel({"enviar", lote, "--uf", "29", "--aguardar", "--intervalo", "0.2"});
    EXPECT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
    EXPECT_TRUE(fs::exists(local_.path() / "lote-resultado.xml"));
    // The runs with a stale receipt, a fresh one and --aguardar all came after this count was
    // taken, and none of them sent the batch again.
    EXPECT_EQ(storedBatches(), stored);
}

// The receipt cannot be saved beside the batch: the record keeps it, and the batch is not sent again.
TEST_F(EnviarEndToEnd, AFullDiskBesideTheBatchLosesNoReceipt) {
    const kestrel::testing::FullDisk disk(256 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.skipReason();
    }
    const auto lote = disk.write("lote.xml", batchText()).string();
    // Filled only after the batch is written, so that kestrel can read it but has no room for the
    // receipt beside it. The journal is in local_, on another file system, and can still be
    // written.
    disk.fill();
    const long before = storedBatches();
    const auto first = kestrel({"enviar", lote, "--uf", "29"});
    // The sending itself succeeded, and standard output still gives the receipt number; exit code
    // 5 reports only that the file could not be saved.
    EXPECT_EQ(first.exitCode, 5) << first.out << first.err;
    EXPECT_NE(first.out.find("lote recebido pelo portal, recibo "), std::string::npos) << first.out;
    EXPECT_NE(first.err.find("não foi possível gravar " + (disk.path() / "lote-recibo.xml").string()),
              std::string::npos)
        << first.err;
    EXPECT_NE(readFile(record()).find("estado=recebido"), std::string::npos);
    // Not even an empty or half-written receipt file may remain.
    EXPECT_FALSE(fs::exists(disk.path() / "lote-recibo.xml"));

    // The disk is still full, but the record says "recebido", so this run has nothing to send and
    // ends with 0.
    const auto again = kestrel({"enviar", lote, "--uf", "29"});
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("já foi enviado e recebido"), std::string::npos) << again.out;
    EXPECT_EQ(storedBatches(), before + 1);
}

}  // namespace
