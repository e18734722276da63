/*
 * Runs CurlTransport against local peers and checks both ends of an exchange: what post returns or
 * throws, and what the server recorded. The fixture makes the test authority trusted through
 * extraCaFile and sets five-second time-outs; a test adjusts the settings before posting, because
 * post and failureOf build a new CurlTransport from them for each call. Connections outlive those
 * objects and are kept for later calls that match, which the client port recorded with a request
 * makes visible. Failures are recognised by their text, so the expected strings are part of the
 * behaviour under test.
 */
#include "certificate_choice/before_post_hook.h"
#include "certificates/pem_credential.h"
#include "transport/curl_transport.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kestrel/testing/https_test_server.h>
#include <kestrel/testing/local_proxy.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace kestrel;
using namespace kestrel::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

constexpr const char* kPath = "/gnreWS/services/GnreConfigUF";
constexpr const char* kAction = "http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar";

// Built on first use and then shared, so that certificates issued in different tests and the CA
// file written by the fixture all belong to the same authority.
TestAuthority& authority() {
    static TestAuthority instance;
    return instance;
}

class CurlTransportTest : public TemporaryFolderTest {
protected:
    CurlTransportTest() {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
            environment.unset(name);  // the proxies curl would take from the environment
        }
        // The system's roots don't include the test authority; without this file the handshake
        // with a server it issued would fail as an unknown CA.
        settings.extraCaFile = folder().write("ca.pem", authority().certificatePem()).string();
        settings.connectTimeout = 5s;
        settings.receiveTimeout = 5s;
    }

    // The hook installed here sets the Content-Type. A test that assigns its own beforePost loses
    // that unless it calls HTTPReqRespBeforePost itself, and then the transport's default type
    // goes out.
    PostRequest requestTo(const HttpsTestServer& server, std::string body = "<corpo/>") {
        PostRequest request;
        request.url = server.url(kPath);
        request.soapAction = kAction;
        request.body = std::move(body);
        request.beforePost = [](OutgoingRequest& outgoing) { HTTPReqRespBeforePost(outgoing, -1); };
        return request;
    }

    // The failure message of a post that must fail.
    std::string failureOf(const PostRequest& request) {
        // Just TransportError is turned into text; another exception type escapes and fails the
        // test. When the post succeeds, the test is marked failed and the empty result won't match
        // an expected message either.
        try {
            CurlTransport(settings).post(request);
        } catch (const TransportError& failure) {
            return failure.what();
        }
        ADD_FAILURE() << "the post succeeded";
        return {};
    }

    // The transport is destroyed as soon as the call ends, so a connection reused by the next post
    // must have been kept outside it.
    std::string post(const PostRequest& request) { return CurlTransport(settings).post(request); }

    ScopedEnvironment environment;  // put back after each test
    TransportSettings settings;
};

}  // namespace

TEST_F(CurlTransportTest, PostsTheBodyWithSoapActionAndTheHooksContentType) {
    HttpsTestServer server(authority().issueServer());
    // The explicit length matters because the text contains a zero byte, at which a plain C string
    // would end. It counts 15 written bytes and the literal's closing zero, 16 in all, which is
    // the Content-Length expected below. The lone \xE3 isn't valid UTF-8, so a conversion on the
    // way would show.
    std::string body("<a>S\xE3o\r\n\0</a>\r\n", 16);
    server.setHandler(
        [](const RecordedRequest&) { return Reply{.body = std::string("r\xC3\xA9\0\xFF", 5)}; });

    EXPECT_EQ(post(requestTo(server, body)), std::string("r\xC3\xA9\0\xFF", 5));  // byte for byte
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kPath);
    EXPECT_EQ(requests[0].body, body);
    // The action is wrapped in double quotes on the wire, while the request holds it without them.
    EXPECT_EQ(requests[0].header("SOAPAction"), std::string("\"") + kAction + "\"");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_EQ(requests[0].header("Content-Length"), "16");
    EXPECT_THAT(requests[0].header("User-Agent"), StartsWith("kestrel32/"));
    EXPECT_FALSE(requests[0].hasHeader("Accept-Encoding"));  // the body must come undecoded

    PostRequest withoutHook = requestTo(server);
    // A null hook is allowed: the post still goes out, with the transport's own Content-Type.
    withoutHook.beforePost = nullptr;
    post(withoutHook);
    EXPECT_EQ(server.requests().at(1).header("Content-Type"), "text/xml; charset=\"utf-8\"");
}

TEST_F(CurlTransportTest, StatusAndContentTypeDecideWhatIsAnAnswer) {
    HttpsTestServer server(authority().issueServer());
    struct Case {
        int status;
        const char* contentType;
        const char* failure;  // nullptr: the body comes back
    };
    // The rows also fix the order of the checks. A 404 with text/html is reported by its status,
    // not by its type, so the status is judged first; a 500 passes that check and is then refused
    // for TEXT/PLAIN. A 302 is a failure too, so redirects aren't followed.
    const Case cases[] = {
        {500, "application/soap+xml", nullptr},
        {202, "text/xml", nullptr},
        {200, "text/html; charset=utf-8", nullptr},  // parameters: not the refused value
        {404, "text/html", "Not Found (404) - '%URL%'"},
        {302, "text/xml", "Found (302) - '%URL%'"},
        {503, "text/xml", "Service Unavailable (503) - '%URL%'"},
        {200, "text/html",
         "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""},
        {500, "TEXT/PLAIN",
         "Received content of invalid Content-Type setting: TEXT/PLAIN - SOAP expects \"text/xml\""},
    };
    for (const Case& c : cases) {
        // Capturing the row by reference works because it lives in the array and the handler is
        // replaced before the next row is posted.
        server.setHandler([&c](const RecordedRequest&) {
            return Reply{.status = c.status, .contentType = c.contentType, .body = "<soap:Fault/>"};
        });
        PostRequest request = requestTo(server);
        if (!c.failure) {
            EXPECT_EQ(post(request), "<soap:Fault/>") << c.status;
            continue;
        }
        std::string expected = c.failure;
        // The server's port is known only once it runs, so the table holds a marker, five
        // characters long, that is replaced by the real URL.
        if (auto at = expected.find("%URL%"); at != std::string::npos) {
            expected.replace(at, 5, request.url);
        }
        EXPECT_EQ(failureOf(request), expected);
    }
}

TEST_F(CurlTransportTest, ConnectionFailuresNameTheUrlAndTheAction) {
    PostRequest request;
    // Nothing listens on this port, so the TCP connection itself fails, before TLS plays a part.
    request.url = "https://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + kPath;
    request.soapAction = kAction;
    std::string failure = failureOf(request);
    EXPECT_THAT(failure, StartsWith("Não foi possível estabelecer conexão com o servidor ("));
    EXPECT_THAT(failure, HasSubstr(") - URL:" + request.url + " - SOAPAction:" + kAction));

    // A refused scheme is reported with the URL alone: the comparison is exact and leaves no room
    // for the SOAPAction suffix of the case above.
    request.url = "ftp://127.0.0.1/x";
    EXPECT_EQ(failureOf(request),
              "Invalid url 'ftp://127.0.0.1/x' - only supports 'http' and 'https' schemes");
}

TEST_F(CurlTransportTest, InvalidCertificateOptionForgivesDatesAndNamesButNeverTheIssuer) {
    TestAuthority stranger("Unknown CA");
    struct Case {
        const char* name;
        IssuedCertificate certificate;
        const char* reason;
        bool acceptedWhenIgnoring;
    };
    // Each certificate has a single defect. The offsets count from now, so -48h to -24h is a
    // validity that ended yesterday. The wrong name covers another host and no IP address, while
    // the server is reached by address. The last one is in order but signed by an authority
    // missing from ca.pem.
    const Case cases[] = {
        {"expired", authority().issueServer({.notBefore = -48h, .notAfter = -24h}),
         "A data do certificado do servidor é inválida ou expirou", true},
        {"not yet valid", authority().issueServer({.notBefore = 24h, .notAfter = 48h}),
         "A data do certificado do servidor é inválida ou expirou", true},
        {"wrong name", authority().issueServer({.dnsNames = {"outro.exemplo"}, .ipAddresses = {}}),
         "O nome do certificado do servidor não corresponde ao endereço", true},
        {"unknown issuer", stranger.issueServer(),
         "A autoridade de certificação do servidor é inválida ou desconhecida", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsTestServer server(c.certificate);
        PostRequest request = requestTo(server);
        // Posted with full checks first: this shows that the defect is noticed at all, without
        // which the acceptance below would prove nothing.
        EXPECT_THAT(failureOf(request), StartsWith(c.reason));
        request.ignoreInvalidCertificates = true;
        if (c.acceptedWhenIgnoring) {
            EXPECT_NO_THROW(post(request));
        } else {
            // The option leaves the issuer check in place, and the reason stays the same as
            // without it.
            EXPECT_THAT(failureOf(request), StartsWith(c.reason));
        }
    }
}

TEST_F(CurlTransportTest, UnreadableExtraCaFileIsReported) {
    HttpsTestServer server(authority().issueServer());
    // Replaces the fixture's file by one that was never written. The call must fail and name the
    // path, not go on without the extra authority.
    settings.extraCaFile = folder().file("missing.pem");
    EXPECT_THAT(
        failureOf(requestTo(server)),
        StartsWith("Não foi possível ler os certificados de KESTREL32_CA_FILE (" + settings.extraCaFile));
}

// A store's certificate whose credential is this PEM text.
certificates::Certificate pemCertificate(std::string chainPem, std::string keyPem) {
    // Both texts are std::string, so swapping them would compile: the chain comes first, the
    // private key second.
    return certificates::Certificate(
        {}, true,
        std::make_shared<const certificates::ClientCredential>(
            certificates::ClientCredential{std::move(chainPem), std::move(keyPem)}));
}

TEST_F(CurlTransportTest, HookPresentsTheClientCertificateFromMemory) {
    // This server demands a client certificate from the authority, so the post below can succeed
    // only if the hook's certificate really was presented.
    HttpsTestServer server(authority().issueServer(), {.requiredClientCa = authority().certificate()});
    IssuedCertificate client = authority().issueClient("EMPRESA TESTE LTDA:12345678000195");
    bool attached = false;
    PostRequest request = requestTo(server);
    request.beforePost = [&](OutgoingRequest& outgoing) {
        HTTPReqRespBeforePost(outgoing, -1);
        // Three refusals come before the good certificate: no credential at all, a chain that
        // isn't PEM, and a key that doesn't belong to the certificate. Each must return false and
        // leave the request usable, since the fourth attempt in the same hook has to work.
        EXPECT_FALSE(outgoing.attachClientCertificate(certificates::Certificate({}, false, nullptr)));
        EXPECT_FALSE(outgoing.attachClientCertificate(pemCertificate("not a certificate", client.keyPem())));
        EXPECT_FALSE(outgoing.attachClientCertificate(
            pemCertificate(client.certificateChainPem(), TestAuthority("Other").key().toPem())));
        attached =
            outgoing.attachClientCertificate(pemCertificate(client.certificateChainPem(), client.keyPem()));
    };
    post(request);
    EXPECT_TRUE(attached);
    ASSERT_EQ(server.requests().size(), 1u);
    // The subject comes from the server's side of the handshake, so it proves which certificate
    // arrived, not just that one was attached.
    EXPECT_EQ(server.requests()[0].clientCertificateSubject,
              "CN=EMPRESA TESTE LTDA:12345678000195,O=ICP-Brasil,C=BR");

    // Without a certificate the server refuses the handshake: a send failure, not an answer.
    EXPECT_THAT(failureOf(requestTo(server)), HasSubstr(" - URL:" + server.url(kPath)));
}

TEST_F(CurlTransportTest, ProxyFromTheConfigurationIsUsedWithItsCredentials) {
    if (!LocalProxy::available()) {
        GTEST_SKIP() << "tinyproxy is not installed (scripts/bootstrap.sh installs it)";
    }
    HttpsTestServer server(authority().issueServer());
    LocalProxy proxy("usuario", "senha123");
    PostRequest request = requestTo(server);
    // The blanks around the address stand for a carelessly written setting; they must be trimmed
    // before the address is used.
    request.proxy = ProxyConfig{" " + proxy.address() + " ", "usuario", "senha123"};
    EXPECT_NO_THROW(post(request));
    EXPECT_EQ(server.requests().size(), 1u);
    // The proxy's own log proves the route. CONNECT means that it only tunnels the bytes, with TLS
    // running between client and server.
    EXPECT_THAT(proxy.log(), HasSubstr("CONNECT 127.0.0.1:" + std::to_string(server.port())));

    request.proxy->password = "Xyzzy987";
    std::string failure = failureOf(request);
    EXPECT_THAT(failure, HasSubstr(" - URL:" + request.url));
    // The message may end up where others read it, so the password must not appear in it.
    EXPECT_THAT(failure, ::testing::Not(HasSubstr("Xyzzy987")));
    // Still the one request from before: with wrong credentials the transport neither goes round
    // the proxy nor reuses the tunnel opened with the right ones.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlTransportTest, SilentServerTimesOutInsteadOfHanging) {
    settings.connectTimeout = 1s;
    settings.receiveTimeout = 1s;
    HttpsTestServer slow(authority().issueServer());
    // The answer is ready after 3 s, well past the 1 s the client waits in silence.
    slow.setHandler([](const RecordedRequest&) { return Reply{.body = "late", .delay = 3s}; });
    EXPECT_THAT(failureOf(requestTo(slow)), StartsWith("A operação excedeu o tempo limite ("));

    // A peer that accepts the connection and never speaks TLS.
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one at bind; getsockname reads it back for
    // the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // No accept is ever called. The kernel completes TCP connections waiting in the backlog by
    // itself, so the client connects and then gets no reply to its TLS hello.
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    PostRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + kPath;
    request.soapAction = kAction;
    // The handshake is the connect time-out's, even when it is the longer one.
    settings.connectTimeout = 2s;
    // With 2 s for connecting and 1 s for receiving, the text must name the 2 s. A handshake
    // counted as receiving would stop earlier and name the wrong variable.
    EXPECT_THAT(failureOf(request),
                StartsWith("A operação excedeu o tempo limite (conexão não estabelecida em 2 s; "
                           "KESTREL32_CONNECT_TIMEOUT)"));
    ::close(listener);
}

TEST_F(CurlTransportTest, AnAnswerStillArrivingIsNotCutByTheReceiveTimeout) {
    // This limit measures silence, not duration: the gaps of 250 ms stay far below it although the
    // whole answer takes three times as long.
    settings.receiveTimeout = 1s;
    HttpsTestServer server(authority().issueServer());
    std::string answer(12, 'x');
    server.setHandler([&](const RecordedRequest&) {
        return Reply{.body = answer, .pieceSize = 1, .pause = 250ms};  // 3 s in all, never 1 s silent
    });
    EXPECT_EQ(post(requestTo(server)), answer);
}

TEST_F(CurlTransportTest, AServerThatTricklesForEverMeetsTheTotalTimeout) {
    settings.receiveTimeout = 1s;
    settings.totalTimeout = 2s;
    HttpsTestServer server(authority().issueServer());
    server.setHandler([](const RecordedRequest&) {
        // One hundred bytes at 200 ms each would take about 20 s without ever being silent for 1
        // s, so the receive time-out can't end this exchange; the total of 2 s has to.
        return Reply{.body = std::string(100, 'x'), .pieceSize = 1, .pause = 200ms};
    });
    EXPECT_THAT(
        failureOf(requestTo(server)),
        StartsWith("A operação excedeu o tempo limite (a troca passou de 2 s; KESTREL32_TOTAL_TIMEOUT)"));
}

TEST_F(CurlTransportTest, AnAnswerAboveTheSizeLimitIsRefused) {
    // 1 << 20 is 1048576 bytes, the 1 MB that the expected message names.
    settings.maxResponseBytes = std::size_t{1} << 20;
    HttpsTestServer server(authority().issueServer());
    const std::string tooLarge =
        "A resposta do servidor passou do tamanho máximo de 1 MB (KESTREL32_MAX_RESPONSE_MB)";
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t pieceSize;  // 0: Content-Length; otherwise chunked, the size unknown in advance
        bool taken;
    };
    // The first row is a single byte too long and announces it in Content-Length. The second sends
    // 2 MB in pieces of 64 KB, so the excess shows only while reading. The third has exactly the
    // permitted size and must pass: the limit is inclusive.
    const Case cases[] = {{"declared length above", (1 << 20) + 1, 0, false},
                          {"chunked above", 2 << 20, 64 << 10, false},
                          {"chunked at the limit", 1 << 20, 64 << 10, true}};
    for (const Case& c : cases) {
        server.setHandler([&](const RecordedRequest&) {
            return Reply{.body = std::string(c.size, 'x'), .pieceSize = c.pieceSize};
        });
        if (c.taken) {
            EXPECT_EQ(post(requestTo(server)).size(), c.size) << c.name;
        } else {
            EXPECT_THAT(failureOf(requestTo(server)), StartsWith(tooLarge)) << c.name;
        }
    }
}

// The same refusal gives the same text in every run, whenever the server's alert arrives.
TEST_F(CurlTransportTest, ClientCertificateRefusalsSayTheSameCauseEveryTime) {
    HttpsTestServer server(authority().issueServer(), {.requiredClientCa = authority().certificate()});
    pki::CertificateRequest expiredRequest{.subject = {.commonName = "EMPRESA VENCIDA LTDA:12345678000195"},
                                           .notBefore = -std::chrono::hours(48),
                                           .notAfter = -std::chrono::hours(24),
                                           .usage = pki::Usage::Client};
    // Signed by the authority the server accepts, so the date is its one defect. The stranger's
    // certificate below is the reverse: within its dates, but from an authority the server doesn't
    // know.
    IssuedCertificate expired = authority().issue(expiredRequest);
    IssuedCertificate stranger = TestAuthority("AC Estranha").issueClient("EMPRESA ESTRANHA LTDA:1");
    struct Case {
        const char* name;
        const IssuedCertificate* client;
        const char* start;
    };
    const Case cases[] = {
        {"expired", &expired, "O servidor recusou o certificado do cliente porque ele está vencido: renove"},
        {"none", nullptr, "O servidor exige um certificado do cliente e nenhum foi apresentado"},
        {"another CA", &stranger, "O servidor não aceitou o certificado do cliente: use o certificado"},
    };
    for (const Case& c : cases) {
        PostRequest request = requestTo(server);
        // Without a client the request keeps the fixture's hook, which attaches nothing here, and
        // the server's demand goes unanswered.
        if (c.client) {
            request.beforePost = [client = c.client](OutgoingRequest& outgoing) {
                HTTPReqRespBeforePost(outgoing, -1);
                outgoing.attachClientCertificate(
                    pemCertificate(client->certificateChainPem(), client->keyPem()));
            };
        }
        std::string first = failureOf(request);
        EXPECT_THAT(first, StartsWith(c.start)) << c.name;
        EXPECT_THAT(first, ::testing::EndsWith(" - URL:" + request.url + " - SOAPAction:" + kAction))
            << c.name;
        // In TLS 1.3 the client can finish its side of the handshake and start sending before the
        // server's alert arrives, so a run may see the alert, a failed write or a closed
        // connection. Repeating the post makes it likely that more than one of these is met, and
        // the text must not vary.
        for (int run = 0; run < 4; ++run) {
            EXPECT_EQ(failureOf(request), first) << c.name << ", run " << run;
        }
    }
    // The refusals happened in the handshake, so no request was recorded.
    EXPECT_TRUE(server.requests().empty());
}

// The client's port of each request the server received: one port per connection.
std::vector<int> connectionPorts(const HttpsTestServer& server) {
    std::vector<int> ports;
    for (const RecordedRequest& request : server.requests()) {
        ports.push_back(request.clientPort);
    }
    return ports;
}

TEST_F(CurlTransportTest, KeptConnectionsCarryOnlyCallsWithTheSameCertificateAndChecks) {
    HttpsTestServer server(authority().issueServer(), {.requiredClientCa = authority().certificate()});
    IssuedCertificate first = authority().issueClient("EMPRESA UM LTDA:11111111000191");
    IssuedCertificate second = authority().issueClient("EMPRESA DOIS LTDA:22222222000191");
    struct Case {
        const char* name;
        const IssuedCertificate* client;
        bool ignoreInvalidCertificates;
        int connection;  // which of the connections opened so far it must use; -1: a new one
    };
    // Traced through `opened`: the first call opens connection 0 and the second reuses it; the
    // other certificate opens 1 and then reuses it; forgiving dates and names opens 2, although
    // the certificate is the first one; the last row goes back to 0, which was kept all along.
    // Sharing a connection across certificates would send one company's request under another's
    // identity.
    const Case cases[] = {
        {"first call", &first, false, -1},
        {"same certificate and checks", &first, false, 0},
        {"another certificate", &second, false, -1},
        {"the other certificate again", &second, false, 1},
        {"dates and names forgiven", &first, true, -1},
        {"the first settings again", &first, false, 0},
    };
    std::vector<int> opened;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostRequest request = requestTo(server);
        request.ignoreInvalidCertificates = c.ignoreInvalidCertificates;
        request.beforePost = [client = c.client](OutgoingRequest& outgoing) {
            outgoing.attachClientCertificate(pemCertificate(client->certificateChainPem(), client->keyPem()));
        };
        ASSERT_NO_THROW(post(request));
        const RecordedRequest received = server.requests().back();
        // Checked on reused connections too, where no new handshake takes place and the identity
        // is the one given when the connection was opened.
        EXPECT_EQ(received.clientCertificateSubject, c.client->certificate.subject());
        if (c.connection < 0) {
            EXPECT_THAT(opened, ::testing::Not(::testing::Contains(received.clientPort)));
            opened.push_back(received.clientPort);
        } else {
            EXPECT_EQ(received.clientPort, opened.at(c.connection));
        }
    }

    // Trusted authorities read again (the file was rewritten) make new connections.
    folder().write("ca.pem", authority().certificatePem());
    // The rewritten file has the same content and the client is the first one again, so connection
    // 0 would fit if the reading of the file weren't part of what must match.
    PostRequest request = requestTo(server);
    request.beforePost = [&first](OutgoingRequest& outgoing) {
        outgoing.attachClientCertificate(pemCertificate(first.certificateChainPem(), first.keyPem()));
    };
    post(request);
    EXPECT_THAT(opened, ::testing::Not(::testing::Contains(server.requests().back().clientPort)));
}

TEST_F(CurlTransportTest, ABatchTheServerMayHaveReadIsNeverSentTwice) {
    struct Case {
        const char* name;
        bool reusedConnection;
        std::size_t bodySize;
        const char* failure;
    };
    // On a reused connection libcurl by itself repeats a request when the peer closes without
    // answering, which could submit a batch twice. The 600 KB body checks that this also holds
    // when it doesn't leave in one write. A new connection has no such repeat and gives a
    // different text.
    const Case cases[] = {
        {"kept connection", true, 64, "A conexão com o servidor foi encerrada sem resposta depois do envio"},
        {"kept connection, body of many pieces", true, 600 << 10,
         "A conexão com o servidor foi encerrada sem resposta depois do envio"},
        {"new connection", false, 64, "A conexão com o servidor foi encerrada de forma anormal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpsTestServer server(authority().issueServer());
        if (c.reusedConnection) {
            // A successful post first, so that a kept connection is waiting when the batch is
            // sent.
            post(requestTo(server));
        }
        // The server reads and records the request, then closes without a reply: from the client's
        // side there is no telling whether the batch was processed.
        server.setHandler([](const RecordedRequest&) { return Reply{.dropConnection = true}; });
        std::string body(c.bodySize, 'x');
        EXPECT_THAT(failureOf(requestTo(server, body)), StartsWith(c.failure));
        std::vector<RecordedRequest> received = server.requests();
        // Two requests are the opening post and the batch; a repeat would make three.
        ASSERT_EQ(received.size(), c.reusedConnection ? 2u : 1u);  // the batch arrived exactly once
        EXPECT_EQ(received.back().body, body);
        // Equal ports show that the batch really travelled on the kept connection. In the last
        // case both ends of the list are the same request.
        EXPECT_EQ(received.front().clientPort, received.back().clientPort);
    }
}

TEST_F(CurlTransportTest, AKeptConnectionTheServerClosedIsReplacedWithoutFailing) {
    HttpsTestServer server(authority().issueServer(), {.keepAliveTimeout = 1s});
    EXPECT_EQ(post(requestTo(server, "<um/>")), "");
    // Half a second beyond the server's keep-alive limit. The close comes before the second body
    // is sent, so opening a new connection can't deliver it twice.
    std::this_thread::sleep_for(1500ms);  // the server closes the idle connection
    EXPECT_EQ(post(requestTo(server, "<dois/>")), "");
    std::vector<RecordedRequest> received = server.requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].body, "<dois/>");
    // Different ports: the dead connection was replaced, and the caller noticed nothing.
    EXPECT_NE(received[0].clientPort, received[1].clientPort);
}

TEST_F(CurlTransportTest, CallsFromSeveralThreadsAtOnceAllGoThrough) {
    HttpsTestServer server(authority().issueServer());
    server.setHandler([](const RecordedRequest& request) { return Reply{.body = "eco:" + request.body}; });
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 8;
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int call = 0; call < kCallsEach; ++call) {
                // Each body is unique, such as "<t2c5/>", so an answer delivered to the wrong call
                // wouldn't match its echo.
                std::string body = "<t" + std::to_string(t) + "c" + std::to_string(call) + "/>";
                try {
                    // The comparison adds 1 when the echo matches and 0 otherwise. An exception
                    // leaving a thread would end the whole process, so a failed call is swallowed
                    // here and shows as a count below 32.
                    answered += CurlTransport(settings).post(requestTo(server, body)) == "eco:" + body;
                } catch (const TransportError&) {
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(answered.load(), kThreads * kCallsEach);
    EXPECT_EQ(server.requests().size(), std::size_t{kThreads * kCallsEach});
    std::set<int> ports;
    for (int port : connectionPorts(server)) {
        ports.insert(port);
    }
    // 32 calls may use at most 16 ports. The exact number depends on how the threads overlap,
    // since calls running at the same moment need separate connections.
    EXPECT_LE(ports.size(), std::size_t{kThreads * kCallsEach} / 2);  // most calls rode a kept connection
}

// The offer is TLS 1.2 or later with forward-secret AEAD suites: a server that only speaks CBC,
// SHA-1 MACs or a static RSA key exchange is refused; the portal's ECDHE-RSA-AES-GCM works.
TEST_F(CurlTransportTest, OnlyForwardSecretAeadSuitesAreOffered) {
    // The accepted rows differ from the refused ones in key exchange or cipher mode, so each
    // refusal can be traced to one of them.
    const struct {
        const char* suites;
        bool accepted;
    } cases[] = {
        {"ECDHE-RSA-AES128-GCM-SHA256", true},
        {"ECDHE-RSA-AES256-GCM-SHA384", true},
        {"ECDHE-RSA-AES128-SHA", false},     // CBC with SHA-1
        {"ECDHE-RSA-AES128-SHA256", false},  // CBC
        {"AES128-GCM-SHA256", false},        // static RSA key exchange
        {"AES256-SHA", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suites);
        HttpsTestServer server(authority().issueServer(), {.tls12Suites = c.suites});
        server.setHandler([](const RecordedRequest&) { return Reply{.body = "<ok/>"}; });
        if (c.accepted) {
            EXPECT_EQ(CurlTransport(settings).post(requestTo(server)), "<ok/>");
        } else {
            EXPECT_THAT(failureOf(requestTo(server)), HasSubstr(" - URL:" + server.url(kPath)));
            // With no suite in common the handshake fails, so the body never reaches the server.
            EXPECT_TRUE(server.requests().empty());
        }
    }
}
