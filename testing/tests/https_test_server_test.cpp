/*
 * Exercises the HTTPS test server, the temporary folder and the local proxy by real use over
 * loopback. The HTTPS tests share one certificate authority: it issues the servers' certificates,
 * and post() makes each client trust it before sending a fixed request. The tests then compare
 * what the client received with what the server recorded.
 */
#include "kestrel/testing/https_test_server.h"
#include "kestrel/testing/local_proxy.h"
#include "kestrel/testing/temporary_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/x509.h>

using namespace kestrel::testing;
using ::testing::HasSubstr;

namespace {

// One instance for the whole program, so the certificate a server presents and the root a client
// trusts come from the same authority.
TestAuthority& authority() {
    static TestAuthority instance;
    return instance;
}

// Builds a new store on each call because the httplib client takes ownership of the one it is
// given. X509_STORE_add_cert takes its own reference, so the authority keeps its certificate.
X509_STORE* trustStore() {
    X509_STORE* store = X509_STORE_new();
    X509_STORE_add_cert(store, authority().certificate().native());
    return store;
}

// The result converts to false when no response arrives, be it a refused connection or a failed
// handshake; the tests rely on that for their negative cases. The 5 s timeouts keep such a case
// from hanging.
httplib::Result post(httplib::SSLClient& client, const std::string& body) {
    client.set_ca_cert_store(trustStore());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    return client.Post("/gnreWS/services/GnreConfigUF", {{"SOAPAction", "\"acao\""}}, body,
                       "application/soap+xml");
}

}  // namespace

TEST(HttpsTestServer, AnswersFromTheHandlerAndRecordsTheRequest) {
    HttpsTestServer server(authority().issueServer());
    server.setHandler([](const RecordedRequest& request) {
        return Reply{.status = 500, .contentType = "text/xml", .body = "eco:" + request.body};
    });
    httplib::SSLClient client("127.0.0.1", server.port());
    auto result = post(client, "<corpo/>");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(result->body, "eco:<corpo/>");
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/xml");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/gnreWS/services/GnreConfigUF");
    // Sent as SOAPAction and looked up in lower case, so this also checks that header names ignore
    // case. The quotes are part of the value.
    EXPECT_EQ(requests[0].header("soapaction"), "\"acao\"");
    EXPECT_FALSE(requests[0].hasHeader("X-Absent"));
    EXPECT_EQ(requests[0].body, "<corpo/>");
    EXPECT_EQ(requests[0].clientCertificateSubject, "");
    EXPECT_EQ(server.url("/x"), "https://127.0.0.1:" + std::to_string(server.port()) + "/x");
}

TEST(HttpsTestServer, RequiredClientCertificateIsCheckedAndRecorded) {
    HttpsTestServer server(authority().issueServer(), {.requiredClientCa = authority().certificate()});
    {
        // This client presents no certificate, so its request must fail and leave no record; the
        // count of 1 below belongs to the identified client alone.
        httplib::SSLClient anonymous("127.0.0.1", server.port());
        EXPECT_FALSE(post(anonymous, "x"));
    }
    auto client = authority().issueClient("EMPRESA TESTE:12345678000195");
    httplib::SSLClient identified("127.0.0.1", server.port(), client.certificate.native(),
                                  client.key.native());
    auto result = post(identified, "x");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The common name comes from the call above; O and C are the fixed fields that issueClient
    // adds.
    EXPECT_EQ(requests[0].clientCertificateSubject, "CN=EMPRESA TESTE:12345678000195,O=ICP-Brasil,C=BR");
}

TEST(HttpsTestServer, StopsAndFreesItsPort) {
    int port = 0;
    {
        HttpsTestServer server(authority().issueServer());
        // Read before stop(), because the client below needs the number after the server is gone.
        port = server.port();
        server.stop();
        server.stop();  // twice is harmless
    }
    httplib::SSLClient client("127.0.0.1", port);
    EXPECT_FALSE(post(client, "x"));
}

TEST(TemporaryFolder, HoldsFilesUntilItGoesAway) {
    std::filesystem::path where;
    {
        TemporaryFolder folder;
        where = folder.path();
        // The explicit length 4 keeps the zero byte and the x after it, where a plain literal
        // would end at the zero. The CR LF pair would reveal any text-mode conversion.
        folder.write("a.bin", std::string("\r\n\0x", 4));
        EXPECT_EQ(readFile(folder.file("a.bin")), std::string("\r\n\0x", 4));
    }
    EXPECT_FALSE(std::filesystem::exists(where));
    EXPECT_THROW(readFile(where / "a.bin"), std::runtime_error);
}

TEST(LocalProxy, RelaysToTheServerWithItsCredentials) {
    if (!LocalProxy::available()) {
        GTEST_SKIP() << "tinyproxy is not installed (scripts/bootstrap.sh installs it)";
    }
    HttpsTestServer server(authority().issueServer());
    LocalProxy proxy("usuario", "senha123");
    httplib::SSLClient right("127.0.0.1", server.port());
    right.set_proxy("127.0.0.1", proxy.port());
    right.set_proxy_basic_auth("usuario", "senha123");
    auto result = post(right, "x");
    ASSERT_TRUE(result) << httplib::to_string(result.error()) << "\n" << proxy.log();
    EXPECT_EQ(server.requests().size(), 1u);
    // An HTTPS client asks a proxy for a tunnel with CONNECT, so finding the word in the log shows
    // that the request did not go to the server directly.
    EXPECT_THAT(proxy.log(), HasSubstr("CONNECT"));
}
