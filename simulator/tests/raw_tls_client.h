// A bare TLS client for the server tests that need what an HTTP client library hides: which
// connection a request travelled on, and whether a handshake resumed an earlier session.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gnre_sim::testing {

struct SessionFree {
    void operator()(SSL_SESSION* session) const { SSL_SESSION_free(session); }
};
using TlsSession = std::unique_ptr<SSL_SESSION, SessionFree>;

struct ClientFiles {
    std::filesystem::path trustedCa;
    std::filesystem::path certificateChain;  // empty: no client certificate
    std::filesystem::path key;
};

struct TlsExchange {
    bool handshakeDone = false;
    bool resumed = false;  // the handshake took up the offered session
    std::string answer;    // the HTTP answer, headers and body
    TlsSession session;    // to offer on the next connection
};

// Connects to 127.0.0.1:port, offers `resume` when given, sends `request`, reads the answer
// and closes the TLS session cleanly. Every wait is bounded by a few seconds.
TlsExchange exchangeOnNewConnection(int port, const ClientFiles& files, int maxTlsVersion,
                                    const std::string& request, SSL_SESSION* resume = nullptr);

// What a handshake alone settled: the protocol and suite, or nothing when it failed.
struct Handshake {
    bool done = false;
    std::string protocol;  // "TLSv1.2"
    std::string suite;     // "ECDHE-RSA-AES256-GCM-SHA384"
};

// A handshake without a client certificate, the client offering the versions from minTlsVersion to
// maxTlsVersion and, for TLS 1.2, the suites of `tls12Suites` (OpenSSL's list syntax; empty: its
// defaults).
Handshake handshakeOffering(int port, const std::filesystem::path& trustedCa, int minTlsVersion,
                            int maxTlsVersion, const std::string& tls12Suites = {});

// What a TLS 1.3 client without a certificate learns of a server that requires one, when it waits
// `pause` after its side of the handshake before sending `request` (as a client busy elsewhere does).
struct RefusalSeen {
    bool handshakeDone = false;  // the client's side of the handshake
    bool requestSent = false;
    std::string reason;  // OpenSSL's reason for the failed read, or the system's error
};
RefusalSeen refusalAfterPause(int port, const std::filesystem::path& trustedCa,
                              std::chrono::milliseconds pause, const std::string& request);

// A TCP connection to 127.0.0.1:port that says nothing (no TLS hello), or a TLS connection whose
// bytes the test sends at its own pace: the clients a server must not let stall the others.
class PacedConnection {
public:
    // With files, the TLS handshake is made at once; without, the connection stays silent.
    explicit PacedConnection(int port, const ClientFiles* files = nullptr);
    ~PacedConnection();
    PacedConnection(const PacedConnection&) = delete;
    PacedConnection& operator=(const PacedConnection&) = delete;

    bool open() const { return open_; }
    // Sends bytes over TLS; false once the server has closed the connection.
    bool send(std::string_view bytes);
    // Whether the server closes the connection within `wait` (reading and dropping what comes).
    bool closedWithin(std::chrono::milliseconds wait);
    // What the server answered before it closed or `wait` passed.
    std::string readUntilClosed(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
    bool open_ = false;
    struct Tls;
    std::unique_ptr<Tls> tls_;
};

// The server side of this process's open TCP connections to 127.0.0.1:port (the server runs
// in the test's process, so the sockets it accepted are ours to inspect).
struct AcceptedConnection {
    int peerPort = 0;
    bool noDelay = false;  // TCP_NODELAY on the server's socket
};
std::vector<AcceptedConnection> acceptedConnections(int serverPort);

}  // namespace gnre_sim::testing
