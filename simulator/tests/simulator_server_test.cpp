// The simulator's HTTPS server on 127.0.0.1, reached with a real TLS client.
#include "simulator_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <kestrel/testing/temporary_folder.h>
#include <kestrel/testing/test_pki.h>
#include <sys/stat.h>

#include <csignal>
#include <future>
#include <thread>

#include <kestrel/icp_brasil.h>
#include <kestrel/pki.h>

#include "raw_tls_client.h"
#include "state/scenario.h"
#include "state_folder.h"
#include "test_support.h"

namespace gnre_sim {
namespace {

using namespace std::chrono_literals;
using kestrel::testing::TemporaryFolder;
using kestrel::testing::TestAuthority;
namespace pki = kestrel::pki;
using testing::libraryEnvelope;
using testing::payloadOf;
using testing::textOf;

// Serves both as the type the tests send by default and as the exact type expected back, charset
// included.
constexpr const char* kSoapType = "application/soap+xml; charset=utf-8";
// These paths are used to post requests and also as keys for faults().set, so both uses must name
// the same path.
const std::string kLotePath = "/gnreWS/services/GnreLoteRecepcao";
const std::string kResultPath = "/gnreWS/services/GnreResultadoLote";
const std::string kConfigPath = "/gnreWS/services/GnreConfigUF";

// Issues a server certificate from the given authority. A client accepts it only if it trusts that
// same authority, which RunningSimulator arranges by writing the authority's certificate to
// caFile.
ServerIdentity identityFrom(TestAuthority& authority) {
    const auto issued = authority.issueServer();
    return {issued.certificate, issued.key, issued.chain, std::nullopt, false};
}

// Log lines, collected from the server's threads.
class LogLines {
public:
    void add(const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    }
    // Returns a copy made under the lock, so a test can index the lines while server threads go on
    // adding more.
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    // mutable so that the const lines() can lock it.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// One running simulator and the files a client needs to reach it.
struct RunningSimulator {
    // Starts the server before returning, so a constructed RunningSimulator can be reached at
    // once. caFile is initialised from folder and authority, which works because those two members
    // are declared before it.
    RunningSimulator(std::shared_ptr<BatchStore> store, ServerOptions options = {},
                     ServiceSettings settings = {})
        : caFile(folder.write("ca.pem", authority.certificatePem())) {
        // The callback keeps a pointer to this object, so the object must stay at its address
        // while the server lives. The mutex inside log already rules out copying and moving it.
        options.log = [this](const std::string& line) { log.add(line); };
        auto service = std::make_shared<GnreService>(std::move(store), std::move(settings));
        server = std::make_unique<SimulatorServer>(service, identityFrom(authority), std::move(options));
        port = server->start();
    }

    // A new client that trusts only this simulator's authority and verifies the server against it.
    // Tests shorten or lengthen readTimeout to see how long an answer takes.
    std::unique_ptr<httplib::SSLClient> client(std::chrono::milliseconds readTimeout = 5000ms) const {
        auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        tls->set_ca_cert_path(caFile.string());
        tls->enable_server_certificate_verification(true);
        tls->set_read_timeout(readTimeout);
        tls->set_connection_timeout(5s);
        return tls;
    }

    // Makes a client for this one request, so each call opens its own connection. A test about
    // kept connections has to hold on to a client itself.
    httplib::Result post(const std::string& path, const std::string& body,
                         const char* type = kSoapType) const {
        return client()->Post(path, body, type);
    }

    // The declaration order matters. Members are destroyed in reverse, so server goes first, while
    // the log its callback writes to and the folder with its files still exist.
    TemporaryFolder folder;
    TestAuthority authority;
    std::filesystem::path caFile;
    LogLines log;
    std::unique_ptr<SimulatorServer> server;
    int port = 0;
};

// One simulator serves the whole suite, so its batches and log lines pile up from test to test.
// Tests here must not assume an empty store or log; those that need special options build their
// own RunningSimulator.
class SimulatorServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ServerOptions options;
        // Lies between the two client time-outs of the slow answer test, 500 ms and 10 s: the
        // first client gives up, the second gets its answer.
        options.slowDelay = 2s;
        shared_ = new RunningSimulator(std::make_shared<BatchStore>(), options);
    }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    // Runs even when an ASSERT left the test early, so a path left on Drop or Slow can't spoil the
    // next test.
    void TearDown() override { shared_->server->faults().clearAll(); }

    static RunningSimulator* shared_;
};

RunningSimulator* SimulatorServerTest::shared_ = nullptr;

TEST_F(SimulatorServerTest, ServesTheBatchRoadOverVerifiedTls) {
    const auto sent =
        shared_->post(kLotePath, libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch()));
    ASSERT_TRUE(sent) << httplib::to_string(sent.error());
    ASSERT_EQ(sent->status, 200);
    EXPECT_EQ(sent->get_header_value("Content-Type"), kSoapType);
    // The receipt number the server gave to this batch; the result query below can only be
    // answered from the batch just stored.
    const auto receipt = textOf(payloadOf(sent->body).payload, "numero");

    const auto result =
        shared_->post(kResultPath, libraryEnvelope(Service::ResultadoLote, testing::resultQuery(receipt)));
    const auto config =
        shared_->post(kConfigPath, libraryEnvelope(Service::ConfigUF, testing::configQuery("PE")));

    ASSERT_TRUE(result && config);
    EXPECT_EQ(textOf(payloadOf(result->body).payload, "codigo"), "402");
    EXPECT_EQ(textOf(payloadOf(config->body).payload, "codigo"), "450");
}

// 700 × 1024 is 716,800 bytes, well below the 8 MB at which the server itself refuses a body. The
// refusal therefore comes from the service, as code 103 inside an ordinary 200 answer.
TEST_F(SimulatorServerTest, OversizedBodyReachesTheServiceAndGets103) {
    const auto answer = shared_->post(kLotePath, std::string(700 * 1024, 'x'));

    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(textOf(payloadOf(answer->body).payload, "codigo"), "103");
}

TEST_F(SimulatorServerTest, SwitchesSetThroughTheAdminPathChangeTheAnswerOfThatPathOnly) {
    const auto request = libraryEnvelope(Service::ConfigUF, testing::configQuery("BA"));
    struct Case {
        const char* mode;
        int status;
        const char* contentType;
    };
    for (const auto& [mode, status, contentType] :
         {Case{"404", 404, "text/html; charset=utf-8"}, Case{"500", 500, kSoapType},
          Case{"html", 200, "text/html"}}) {
        // The switch is set by service name, without the path. The loop doesn't clear between
        // rounds, so it also shows that a new mode replaces the earlier one for the same service.
        const auto set = shared_->post("/gnre-sim/falhas", std::string("GnreConfigUF=") + mode, "text/plain");
        ASSERT_TRUE(set && set->status == 200) << mode;

        const auto faulty = shared_->post(kConfigPath, request);
        const auto other = shared_->post(
            kResultPath, libraryEnvelope(Service::ResultadoLote, testing::resultQuery("2600000099")));

        ASSERT_TRUE(faulty && other) << mode;
        EXPECT_EQ(faulty->status, status) << mode;
        EXPECT_EQ(faulty->get_header_value("Content-Type"), contentType) << mode;
        // Needed above all for the html mode, whose status 200 alone would look like a normal
        // answer.
        EXPECT_EQ(faulty->body.find("ns1:TConfigUf"), std::string::npos) << mode;
        EXPECT_EQ(other->status, 200) << mode;
    }

    // A DELETE on the admin path removes the switches; the next request must get the normal code
    // 450 again.
    const auto cleared = shared_->client()->Delete("/gnre-sim/falhas");
    ASSERT_TRUE(cleared && cleared->status == 200);
    const auto normal = shared_->post(kConfigPath, request);
    ASSERT_TRUE(normal);
    EXPECT_EQ(textOf(payloadOf(normal->body).payload, "codigo"), "450");
}

TEST_F(SimulatorServerTest, DroppedConnectionGivesTheClientNoAnswer) {
    shared_->server->faults().set({kConfigPath, FaultMode::Drop});

    const auto answer =
        shared_->post(kConfigPath, libraryEnvelope(Service::ConfigUF, testing::configQuery("BA")));

    // A false Result means that no HTTP response arrived at all, unlike the error statuses of the
    // test above.
    EXPECT_FALSE(answer);
}

TEST_F(SimulatorServerTest, SlowAnswerOutlastsAShortClientTimeoutButStillComes) {
    shared_->server->faults().set({kConfigPath, FaultMode::Slow});
    const auto request = libraryEnvelope(Service::ConfigUF, testing::configQuery("BA"));

    // The slow answer takes 2 s, so the client that waits 500 ms fails and the one that waits 10 s
    // succeeds. The switch stays on for both requests.
    const auto impatient = shared_->client(500ms)->Post(kConfigPath, request, kSoapType);
    const auto patient = shared_->client(10'000ms)->Post(kConfigPath, request, kSoapType);

    EXPECT_FALSE(impatient);
    ASSERT_TRUE(patient) << httplib::to_string(patient.error());
    EXPECT_EQ(textOf(payloadOf(patient->body).payload, "codigo"), "450");
}

TEST_F(SimulatorServerTest, AnUnknownSwitchIsRefusedAndChangesNothing) {
    // The first line is valid and the second is not. The list must still be empty afterwards: the
    // lines are checked as a whole before one takes effect.
    const auto refused =
        shared_->post("/gnre-sim/falhas", "GnreConfigUF=404\nGnreConfigUF=quebrar", "text/plain");

    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_TRUE(shared_->server->faults().list().empty());
}

TEST_F(SimulatorServerTest, LogsOneLinePerRequest) {
    // The log is shared with the tests that ran before, so only the lines added after this count
    // are looked at.
    const auto before = shared_->log.lines().size();
    shared_->post("/gnreWS/services/Outro", "x");
    shared_->client()->Get(kConfigPath);
    shared_->post(kConfigPath, "x", "text/html");

    const auto lines = shared_->log.lines();
    // Guards the three indexes below. The log is read right after the last answer, so the count
    // needs each request to be logged by then.
    ASSERT_EQ(lines.size(), before + 3);
    EXPECT_NE(lines[before].find(" POST /gnreWS/services/Outro 404 "), std::string::npos) << lines[before];
    EXPECT_NE(lines[before + 1].find(" GET /gnreWS/services/GnreConfigUF 200 "), std::string::npos);
    EXPECT_NE(lines[before + 2].find(" 500 falha SOAP: Content-Type 'text/html'"), std::string::npos)
        << lines[before + 2];
}

// Three clients meet the same server: one without a certificate, one with a certificate from an
// authority the server doesn't know, and one from the configured authority. Only the last gets an
// answer.
TEST(SimulatorServer, RequiresAClientCertificateFromTheConfiguredCa) {
    TestAuthority clients("Clientes GNRE");
    TestAuthority strangers("Outra CA");
    TemporaryFolder files;
    ServerOptions options;
    options.clientCaFile = files.write("clientes.pem", clients.certificatePem());
    RunningSimulator simulator(std::make_shared<BatchStore>(), options);
    const auto request = libraryEnvelope(Service::ConfigUF, testing::configQuery("BA"));

    // Issues a certificate from the given authority and returns a client that presents it. The
    // name keeps each client's files apart in the shared folder.
    auto clientWith = [&](TestAuthority& authority, const std::string& name) {
        const auto issued = authority.issueClient("EMPRESA EXEMPLO LTDA:11222333000181");
        const auto certificate = files.write(name + ".pem", issued.certificateChainPem());
        const auto key = files.write(name + ".key", issued.keyPem());
        auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", simulator.port, certificate.string(),
                                                        key.string());
        tls->set_ca_cert_path(simulator.caFile.string());
        tls->enable_server_certificate_verification(true);
        tls->set_read_timeout(5s);
        return tls;
    };

    // post presents no client certificate, so it stands for the first of the three cases.
    EXPECT_FALSE(simulator.post(kConfigPath, request));
    EXPECT_FALSE(clientWith(strangers, "estranho")->Post(kConfigPath, request, kSoapType));
    const auto accepted = clientWith(clients, "cliente")->Post(kConfigPath, request, kSoapType);
    ASSERT_TRUE(accepted) << httplib::to_string(accepted.error());
    EXPECT_EQ(accepted->status, 200);
}

// A TLS 1.3 client learns that its certificate is missing only after its side of the handshake;
// one that sends its request a moment later still reads the server's alert, not a reset.
TEST(SimulatorServer, AClientWithoutCertificateReadsTheAlertEvenWhenItWritesLate) {
    ::signal(SIGPIPE, SIG_IGN);  // without the fix the request meets a reset connection
    TestAuthority clients("Clientes GNRE");
    TemporaryFolder files;
    ServerOptions options;
    options.clientCaFile = files.write("clientes.pem", clients.certificatePem());
    RunningSimulator simulator(std::make_shared<BatchStore>(), options);
    const std::string request = "DELETE /gnre-sim/falhas HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // With no pause the request may go out before the alert has arrived; after 200 ms the alert
    // has had time to come in first. The client must read the same reason in both orders.
    for (const auto pause : {0ms, 200ms}) {
        const auto seen = testing::refusalAfterPause(simulator.port, simulator.caFile, pause, request);
        ASSERT_TRUE(seen.handshakeDone);
        EXPECT_TRUE(seen.requestSent) << "pausa de " << pause.count() << " ms: " << seen.reason;
        // This is OpenSSL's text for the alert. A reset connection would give the system's error
        // instead and fail the comparison.
        EXPECT_EQ(seen.reason, "tlsv13 alert certificate required") << "pausa de " << pause.count() << " ms";
    }
}

// With portalTls the server offers what the GNRE portal offers and nothing else.
TEST(SimulatorServer, ThePortalsTlsIsVersionOneTwoWithEcdheRsaAesGcmOnly) {
    ServerOptions options;
    options.portalTls = true;
    RunningSimulator portal(std::make_shared<BatchStore>(), options);
    // One client offer and the suite it should end in. An empty suites keeps OpenSSL's defaults
    // for TLS 1.2.
    struct Case {
        int minVersion, maxVersion;
        std::string suites;
        std::string agreedSuite;  // empty: the handshake fails
    };
    const Case cases[] = {
        {TLS1_2_VERSION, TLS1_3_VERSION, "", "ECDHE-RSA-AES256-GCM-SHA384"},  // the server's first choice
        {TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES128-GCM-SHA256"},
        {TLS1_3_VERSION, TLS1_3_VERSION, "", ""},
        {TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-CHACHA20-POLY1305", ""},
        {TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-RSA-AES128-SHA256:ECDHE-RSA-AES256-SHA", ""},  // CBC
        {TLS1_2_VERSION, TLS1_2_VERSION, "AES128-GCM-SHA256:DHE-RSA-AES128-GCM-SHA256", ""},   // no ECDHE
    };
    for (const auto& c : cases) {
        const auto handshake =
            testing::handshakeOffering(portal.port, portal.caFile, c.minVersion, c.maxVersion, c.suites);
        // The handshake must succeed exactly when the row names a suite. The TLS 1.3 only row
        // names none, so it has to fail even though the client's other settings are the defaults.
        EXPECT_EQ(handshake.done, !c.agreedSuite.empty())
            << c.suites << " up to " << std::hex << c.maxVersion;
        // A failed handshake leaves protocol and suite empty, so they are compared only after a
        // successful one.
        if (handshake.done) {
            EXPECT_EQ(handshake.protocol, "TLSv1.2");
            EXPECT_EQ(handshake.suite, c.agreedSuite);
        }
    }
    // The counterpart without portalTls: the same offer as the first row, TLS 1.2 to 1.3 with
    // default suites, now ends in TLS 1.3.
    RunningSimulator usual(std::make_shared<BatchStore>());
    EXPECT_EQ(testing::handshakeOffering(usual.port, usual.caFile, TLS1_2_VERSION, TLS1_3_VERSION).protocol,
              "TLSv1.3");
}

// The certificate check reads the client certificate as the portal reads an e-CNPJ: the ICP-Brasil
// field 2.16.76.1.3.3 first, the "RAZÃO SOCIAL:CNPJ" name second; either CNPJ form.
TEST(SimulatorServer, TheCertificateCheckReadsTheIcpBrasilFieldBeforeTheName) {
    TestAuthority clients("Clientes GNRE");
    TemporaryFolder files;
    ServerOptions options;
    options.clientCaFile = files.write("clientes.pem", clients.certificatePem());
    ServiceSettings settings;
    // The scenario holds nothing but the certificate check, so a 101 below can only come from
    // comparing the certificate with the batch.
    settings.scenario =
        std::make_shared<Scenario>(parseScenario("<cenario><conferirCertificado codigo=\"101\"/></cenario>"));
    RunningSimulator simulator(std::make_shared<BatchStore>(), options, settings);
    std::string batch = testing::exampleBatch();
    const std::string numeric = "<CNPJ>11222333000181</CNPJ>";
    // Searches from the start after each replacement. This ends because the new text doesn't
    // contain the old one, and it leaves no guide with the numeric CNPJ.
    for (auto at = batch.find(numeric); at != std::string::npos; at = batch.find(numeric)) {
        batch.replace(at, numeric.size(), "<CNPJ>12ABC34501DE35</CNPJ>");
    }
    const auto request = libraryEnvelope(Service::LoteRecepcao, batch);
    struct Case {
        std::string commonName, field, codigo;
    };
    // The batch is from 12ABC34501DE35. In the first row the field matches although the name
    // doesn't, giving 100; in the third the name matches but the field doesn't, giving 101, so the
    // field decides. The second row falls back to the name, and the fourth has no CNPJ at all.
    const Case cases[] = {
        {"EMPRESA EXEMPLO LTDA:11222333000181", "12ABC34501DE35", "100"},
        {"EMPRESA EXEMPLO LTDA:12ABC34501DE35", "", "100"},
        {"EMPRESA EXEMPLO LTDA:12ABC34501DE35", "11222333000181", "101"},
        {"EMPRESA EXEMPLO LTDA", "", "101"},
    };
    int n = 0;
    for (const auto& c : cases) {
        pki::CertificateRequest wanted{.subject = {.commonName = c.commonName}, .usage = pki::Usage::Client};
        // An empty field leaves the entry out of the certificate altogether instead of adding an
        // empty one, which is what makes the name count.
        if (!c.field.empty()) {
            wanted.otherNames = {{pki::kIcpBrasilCnpjOid, c.field}};
        }
        const auto issued = clients.issue(wanted);
        const auto name = "cliente" + std::to_string(++n);
        // A new client per row, because the certificate is presented in the handshake and each row
        // needs its own.
        httplib::SSLClient client("127.0.0.1", simulator.port,
                                  files.write(name + ".pem", issued.certificateChainPem()).string(),
                                  files.write(name + ".key", issued.keyPem()).string());
        client.set_ca_cert_path(simulator.caFile.string());
        client.enable_server_certificate_verification(true);
        client.set_read_timeout(5s);
        const auto answer = client.Post(kLotePath, request, kSoapType);
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(textOf(payloadOf(answer->body).payload, "codigo"), c.codigo)
            << c.commonName << " | " << c.field;
    }
}

TEST(SimulatorServer, AClientResumesItsSessionWhenClientCertificatesAreRequired) {
    TestAuthority clients("Clientes GNRE");
    TemporaryFolder files;
    ServerOptions options;
    options.clientCaFile = files.write("clientes.pem", clients.certificatePem());
    RunningSimulator simulator(std::make_shared<BatchStore>(), options);
    const auto issued = clients.issueClient("EMPRESA EXEMPLO LTDA:11222333000181");
    const testing::ClientFiles client{simulator.caFile,
                                      files.write("cliente.pem", issued.certificateChainPem()),
                                      files.write("cliente.key", issued.keyPem())};
    const auto body = libraryEnvelope(Service::ConfigUF, testing::configQuery("BA"));
    // Written by hand because the raw client sends bytes as they are. Content-Length counts the
    // bytes of body, and Connection: close asks the server to end the connection after its answer.
    const auto request =
        "POST " + kConfigPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + kSoapType +
        "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    for (const int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        const auto first = testing::exchangeOnNewConnection(simulator.port, client, version, request);
        // Without a session from the first exchange the second would be an ordinary full
        // handshake, and the test would say nothing about resuming.
        ASSERT_TRUE(first.handshakeDone && first.session) << version;
        // The session is only lent: first keeps ownership and outlives the call.
        const auto second =
            testing::exchangeOnNewConnection(simulator.port, client, version, request, first.session.get());

        // rfind with position 0 can match only at the start, so a result of 0 means the answer
        // begins with this text.
        EXPECT_EQ(first.answer.rfind("HTTP/1.1 200", 0), 0u) << version;
        // An OpenSSL server that asks for client certificates needs a session id context; without
        // one it fails a handshake that offers a session instead of falling back to a full one.
        // Hence the separate check before resumed.
        ASSERT_TRUE(second.handshakeDone)
            << "the resumed handshake failed, TLS version " << std::hex << version;
        EXPECT_TRUE(second.resumed) << version;
        EXPECT_EQ(second.answer.rfind("HTTP/1.1 200", 0), 0u) << version;
    }
}

TEST(SimulatorServer, KeepsOneConnectionForASeriesAndSendsEachAnswerAtOnce) {
    RunningSimulator simulator(std::make_shared<BatchStore>());
    auto client = simulator.client();
    // Without this the client would close after each request, and the peer port could not stay the
    // same.
    client->set_keep_alive(true);
    const auto request = libraryEnvelope(Service::ConfigUF, testing::configQuery("BA"));
    // 0 means not known yet. The first round stores the client's port, and the later rounds
    // compare with it: an equal port means the same TCP connection.
    int firstPeerPort = 0;

    for (int i = 0; i < 12; ++i) {
        const auto answer = client->Post(kConfigPath, request, kSoapType);
        ASSERT_TRUE(answer) << i;
        // Looks at the server's own sockets in this process while the client still holds its
        // connection open.
        const auto connections = testing::acceptedConnections(simulator.port);
        ASSERT_EQ(connections.size(), 1u) << "request " << i;
        firstPeerPort = firstPeerPort ? firstPeerPort : connections[0].peerPort;
        EXPECT_EQ(connections[0].peerPort, firstPeerPort) << "request " << i << " needed a new connection";
        // Without it the answer's last write waits for the client's delayed acknowledgement.
        EXPECT_TRUE(connections[0].noDelay) << "request " << i;
    }
}

TEST(SimulatorServer, ARestartOnTheSameStateFolderKeepsTheBatches) {
    TemporaryFolder state;
    // A warning from the folder fails the test, so the second start must read the saved state
    // without complaint.
    auto warnings = [](const std::string& warning) { FAIL() << warning; };
    std::string receipt;
    {
        // The inner block ends the first simulator and its store before the second opens the
        // folder. receipt is declared outside because it must survive that.
        RunningSimulator first(
            std::make_shared<BatchStore>(std::make_shared<BatchFolder>(state.path(), warnings)));
        const auto sent =
            first.post(kLotePath, libraryEnvelope(Service::LoteRecepcao, testing::exampleBatch()));
        ASSERT_TRUE(sent);
        receipt = textOf(payloadOf(sent->body).payload, "numero");
    }
    // A new server with a new authority and an empty store; the state folder is the only thing it
    // shares with the first.
    RunningSimulator second(
        std::make_shared<BatchStore>(std::make_shared<BatchFolder>(state.path(), warnings)));

    const auto result =
        second.post(kResultPath, libraryEnvelope(Service::ResultadoLote, testing::resultQuery(receipt)));

    ASSERT_TRUE(result);
    EXPECT_EQ(textOf(payloadOf(result->body).payload, "codigo"), "402");
    // Both guides of the example batch come back, so the content of the batch was kept and not
    // just its number.
    EXPECT_EQ(testing::countOf(payloadOf(result->body).payload, "guia"), 2);
}

TEST(SimulatorServer, StoppingCutsAPendingSlowAnswerShort) {
    ServerOptions options;
    options.slowDelay = kLongestSlowDelay;
    RunningSimulator simulator(std::make_shared<BatchStore>(), options);
    simulator.server->faults().set({kConfigPath, FaultMode::Slow});
    // The request runs on its own thread because it blocks until answered. pending is declared
    // after simulator, so on an early return its destructor waits for the request while the
    // simulator still exists.
    auto pending = std::async(std::launch::async, [&] {
        return simulator.client(30'000ms)->Post(
            kConfigPath, libraryEnvelope(Service::ConfigUF, testing::configQuery("BA")), kSoapType);
    });
    // Waits up to 1000 × 10 ms = 10 s for the server to be holding the answer. Stopping earlier
    // could hit the server before the request arrives.
    for (int attempt = 0; attempt < 1000 && simulator.server->heldAnswers() == 0; ++attempt) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(simulator.server->heldAnswers(), 1);

    // stop runs on another thread so that the test can put a limit on it; called directly, a stop
    // that waited out the slow delay would hold up the test as well.
    auto stopping = std::async(std::launch::async, [&] { simulator.server->stop(); });

    ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(pending.wait_for(10s), std::future_status::ready);
    // Both futures are known to be ready here, so get returns without blocking.
    const auto answer = pending.get();
    ASSERT_TRUE(answer) << "the request did not reach the server before it stopped";
    EXPECT_EQ(answer->status, 500);  // the slow wait ended early with a fault
}

// A client that never sends a TLS hello, and one that sends its request headers a byte at a
// time (each byte restarts the read time-out), are cut off at their deadlines.
TEST(SimulatorServer, SilentAndTricklingClientsAreCutOffAtTheirDeadlines) {
    ServerOptions options;
    options.handshakeTimeout = 500ms;
    options.headerTimeout = 1000ms;
    RunningSimulator simulator(std::make_shared<BatchStore>(), options);
    // Only the trusted CA is given; the empty paths mean that this client presents no certificate.
    const testing::ClientFiles files{simulator.caFile, {}, {}};
    testing::PacedConnection silent(simulator.port);
    testing::PacedConnection trickling(simulator.port, &files);
    ASSERT_TRUE(silent.open() && trickling.open());

    // The headers are left open: the blank line that would end them is never sent, so the server
    // goes on waiting for more.
    ASSERT_TRUE(trickling.send("POST " + kConfigPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    bool cut = false;
    // 25 rounds of up to 200 ms make about 5 s, against a header deadline of 1 s. Each byte comes
    // well within a read time-out, so only a deadline over the whole of the headers can cut this
    // client.
    for (int byte = 0; byte < 25 && !cut; ++byte) {
        cut = !trickling.send("X") || trickling.closedWithin(200ms);
    }
    EXPECT_TRUE(cut) << "a request whose headers never end kept its connection for 5 s";
    EXPECT_TRUE(silent.closedWithin(3s)) << "a connection without a TLS hello was kept";
    // One cut for the silent client and one for the trickling one. The normal requests below must
    // leave the count at 2.
    EXPECT_EQ(simulator.server->cutConnections(), 2);

    // A request sent at a normal pace on a kept connection is never cut.
    const auto client = simulator.client();
    for (int request = 0; request < 3; ++request) {
        const auto answer = client->Post(
            kConfigPath, libraryEnvelope(Service::ConfigUF, testing::configQuery("PE")), kSoapType);
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_EQ(simulator.server->cutConnections(), 2);
}

// 200 connections that never send a TLS hello and 30 clients in the middle of their headers, all
// open while real requests come: those are answered, each within a short client time-out.
TEST(SimulatorServer, IdleAndSlowClientsLeaveRealRequestsServed) {
    RunningSimulator simulator(std::make_shared<BatchStore>());
    const testing::ClientFiles files{simulator.caFile, {}, {}};
    // Held by pointer because PacedConnection can't be copied or moved. The vector keeps them all
    // open until the test ends, so the real requests compete with the full crowd.
    std::vector<std::unique_ptr<testing::PacedConnection>> crowd;
    for (int slow = 0; slow < 30; ++slow) {
        crowd.push_back(std::make_unique<testing::PacedConnection>(simulator.port, &files));
        ASSERT_TRUE(crowd.back()->open());
        // Stops in the middle of a header name, so the server can't treat the headers as complete.
        crowd.back()->send("POST " + kLotePath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-");
    }
    for (int idle = 0; idle < 200; ++idle) {
        crowd.push_back(std::make_unique<testing::PacedConnection>(simulator.port));
        ASSERT_TRUE(crowd.back()->open());
    }
    for (int request = 0; request < 5; ++request) {
        // A new client each round has to get through connecting, the handshake and the request
        // beside the crowd, with 2 s allowed for connecting and 2 s for each read.
        auto client = simulator.client(2000ms);
        client->set_connection_timeout(2s);
        const auto answer = client->Post(
            kConfigPath, libraryEnvelope(Service::ConfigUF, testing::configQuery("PE")), kSoapType);
        ASSERT_TRUE(answer) << "request " << request << ": " << httplib::to_string(answer.error());
        EXPECT_EQ(answer->status, 200);
    }
}

// The 8 MB limit holds for a chunked body too: it is refused once past the limit, never handed to
// the service.
TEST(SimulatorServer, AChunkedBodyOverTheLimitIsRefused) {
    ::signal(SIGPIPE, SIG_IGN);  // the server closes while the rest of the body is still coming
    RunningSimulator simulator(std::make_shared<BatchStore>());
    const testing::ClientFiles files{simulator.caFile, {}, {}};
    testing::PacedConnection client(simulator.port, &files);
    ASSERT_TRUE(client.open());
    // The headers are complete but announce no length, so the server can find out that the body is
    // too large only by counting as it reads.
    ASSERT_TRUE(client.send("POST " + kLotePath +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n"));
    // Chunk sizes are hexadecimal: 10000 is 65,536 bytes, the same number as the 0x10000
    // characters that follow.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    // 160 × 65,536 is 10,485,760 bytes, past the limit. The loop ends early once send reports that
    // the server has closed.
    for (int sent = 0; sent < 160 && client.send(chunk); ++sent) {  // up to 10 MB
    }
    // The chunk that ends the body. Its result is ignored because the server may already have
    // closed the connection.
    client.send("0\r\n\r\n");
    // Waits until the server is done with the connection, so that its log line can be read
    // afterwards.
    client.readUntilClosed(5s);
    const auto lines = simulator.log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" 413 "), std::string::npos) << lines[0];
}

TEST(SimulatorServer, ListensOnLoopbackOnly) {
    TestAuthority authority;
    auto service = std::make_shared<GnreService>(std::make_shared<BatchStore>(), ServiceSettings{});
    ServerOptions options;
    options.host = "0.0.0.0";
    // Built directly and not through RunningSimulator, whose constructor calls start and would
    // throw before the check. Constructing with this host is accepted; the refusal comes from
    // start.
    SimulatorServer server(service, identityFrom(authority), options);

    EXPECT_THROW(server.start(), std::runtime_error);
}

TEST(ServerIdentity, FirstStartCreatesTheTestCaAndLaterStartsReuseIt) {
    TemporaryFolder state;

    const auto first = identityFromStateFolder(state.path());
    const auto second = identityFromStateFolder(state.path());

    EXPECT_TRUE(first.issuedNow);
    EXPECT_FALSE(second.issuedNow);
    // Equal serial numbers show that the second start loaded the stored certificate and didn't
    // issue another under the same authority.
    EXPECT_EQ(first.certificate.serialHex(), second.certificate.serialHex());
    ASSERT_TRUE(first.caFile.has_value());
    EXPECT_EQ(*first.caFile, state.path() / "ca.pem");
    for (const char* secret : {"ca.key", "servidor.key"}) {
        struct stat info {};
        ASSERT_EQ(::stat((state.path() / secret).c_str(), &info), 0) << secret;
        // The mask drops the file type bits of st_mode. 0600 lets only the owner read and write
        // the private keys.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << secret;
    }
}

}  // namespace
}  // namespace gnre_sim
