// An HTTPS server on 127.0.0.1 for tests: it answers every GET and POST from a handler
// and records each request it received. The port is chosen when it starts; it runs on its
// own thread and stops (and joins) in its destructor.
//
//   kestrel::testing::TestAuthority ca;
//   kestrel::testing::HttpsTestServer server(ca.issueServer());
//   server.setHandler([](const RecordedRequest& request) {
//       return Reply{.status = 500, .body = "<soap:Fault/>"};
//   });
//   post(server.url("/gnreWS/services/GnreConfigUF"));
//   EXPECT_EQ(server.requests().at(0).header("SOAPAction"), "\"...\"");
#pragma once

#include "kestrel/testing/test_pki.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel::testing {

struct RecordedRequest {
    std::string method;
    std::string path;  // without the query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Subject of the client certificate presented in the handshake (RFC 2253 line), empty when none.
    std::string clientCertificateSubject;
    // The client's port: requests that came over one connection share it, another connection has another.
    int clientPort = 0;

    // Value of the first header of that name (case-insensitive); empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct Reply {
    int status = 200;
    std::string contentType = "application/soap+xml; charset=utf-8";  // empty: no Content-Type header
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // wait this long before answering (a slow server)
    // > 0: the body goes out with chunked transfer encoding in pieces of this many bytes, with
    // `pause` before each piece (a server that trickles its answer).
    std::size_t pieceSize = 0;
    std::chrono::milliseconds pause{0};
    // Close the connection without answering, once the request has been read whole.
    bool dropConnection = false;
};

using RequestHandler = std::function<Reply(const RecordedRequest&)>;

struct HttpsTestServerOptions {
    // When set, the handshake requires a client certificate issued by this CA.
    std::optional<pki::Certificate> requiredClientCa;
    // An idle kept connection is closed after this long (and stopping waits for it at most this long).
    std::chrono::seconds keepAliveTimeout{1};
    // When set, the server speaks TLS 1.2 alone and offers only these suites (an OpenSSL cipher
    // list), as a server of another generation would.
    std::string tls12Suites;
};

class HttpsTestServer {
public:
    explicit HttpsTestServer(const IssuedCertificate& serverCertificate, HttpsTestServerOptions options = {});
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // Replaces the handler; the default answers 200 with an empty SOAP 1.2 body.
    void setHandler(RequestHandler handler);
    int port() const;
    // "https://127.0.0.1:<port>" + path
    std::string url(std::string_view path = "/") const;
    // Copies of the requests received so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A loopback TCP port that nothing listens on at the moment of the call.
int unusedLoopbackPort();

}  // namespace kestrel::testing
