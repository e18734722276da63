/*
 * Connects to a server on the loopback address and drives OpenSSL call by call, so that tests can
 * see handshake, resumption and closing details. The one-shot functions each open a fresh socket,
 * build a context with clientContext and hand back what they saw; a failed connect or handshake
 * ends them early with the outcome so far. PacedConnection instead keeps one connection open
 * between calls, with or without TLS. acceptedConnections looks at the server's side through this
 * process's own descriptors, so the server must run in the same process.
 */
#include "raw_tls_client.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <openssl/err.h>

namespace gnre_sim::testing {
namespace {

struct ContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
// SSL_free leaves a descriptor set with SSL_set_fd open; closing it stays with the socket's owner.
struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Owns one descriptor, hence no copying: two owners would close it twice. The functions below
// declare it before the SSL object, so it is closed after that is freed.
class Socket {
public:
    explicit Socket(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        // Limits each single send or receive to 5s, so a silent server can't hang a test. It
        // doesn't limit the exchange as a whole.
        timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool connected() const { return connected_; }

private:
    int fd_;
    bool connected_ = false;
};

// The server's certificate must verify against trustedCa or the handshake fails. With an empty
// certificateChain no client certificate is offered. The chain is loaded before the key, so that
// OpenSSL can check the key against it.
std::unique_ptr<SSL_CTX, ContextFree> clientContext(const ClientFiles& files, int maxTlsVersion) {
    std::unique_ptr<SSL_CTX, ContextFree> context(SSL_CTX_new(TLS_client_method()));
    SSL_CTX_set_max_proto_version(context.get(), maxTlsVersion);
    SSL_CTX_load_verify_locations(context.get(), files.trustedCa.c_str(), nullptr);
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    if (!files.certificateChain.empty()) {
        SSL_CTX_use_certificate_chain_file(context.get(), files.certificateChain.c_str());
        SSL_CTX_use_PrivateKey_file(context.get(), files.key.c_str(), SSL_FILETYPE_PEM);
    }
    return context;
}

// Reads one HTTP answer whole (headers, then a body of its Content-Length).
std::string readAnswer(SSL* ssl) {
    // Grows until the answer is complete, the connection ends or fails, or the cap on reads is
    // reached; in the last two cases the caller gets what has arrived.
    std::string answer;
    char buffer[4096];
    for (int reads = 0; reads < 10'000; ++reads) {
        std::size_t headerEnd = answer.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            std::size_t length = answer.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". With the header end found at 80 and a length
            // of 20, the answer is whole at 80 + 4 + 20 = 104 bytes. Without the header the body
            // counts as empty.
            std::size_t body =
                length == std::string::npos ? 0 : std::strtoul(answer.c_str() + length + 16, nullptr, 10);
            if (answer.size() >= headerEnd + 4 + body) {
                break;
            }
        }
        int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    return answer;
}

// -1 for anything but IPv4, which can equal no real port.
int portOf(const sockaddr_storage& address) {
    return address.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) : -1;
}

}  // namespace

// A null resume asks for a full handshake. To test resumption, pass the session of an earlier
// exchange; the caller keeps its own reference to it.
TlsExchange exchangeOnNewConnection(int port, const ClientFiles& files, int maxTlsVersion,
                                    const std::string& request, SSL_SESSION* resume) {
    TlsExchange exchange;
    Socket socket(port);
    if (!socket.connected()) {
        return exchange;
    }
    auto context = clientContext(files, maxTlsVersion);
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), socket.fd());
    // Must come before SSL_connect, since the session is offered in the client's first message.
    if (resume) {
        SSL_set_session(ssl.get(), resume);
    }
    exchange.handshakeDone = SSL_connect(ssl.get()) == 1;
    if (!exchange.handshakeDone) {
        return exchange;
    }
    exchange.resumed = SSL_session_reused(ssl.get()) == 1;
    SSL_write(ssl.get(), request.data(), static_cast<int>(request.size()));
    exchange.answer = readAnswer(ssl.get());  // TLS 1.3 tickets arrive among these reads
    SSL_shutdown(ssl.get());                  // a session ended without close_notify is not resumed
    // Taken after the reads, so that a ticket which arrived with them is included. get1 adds a
    // reference, which lets the session outlive the SSL object.
    exchange.session.reset(SSL_get1_session(ssl.get()));
    return exchange;
}

// Equal minimum and maximum pin a single version. The suite list affects TLS 1.2 and below only,
// as OpenSSL configures the 1.3 suites separately; an empty one keeps the defaults.
Handshake handshakeOffering(int port, const std::filesystem::path& trustedCa, int minTlsVersion,
                            int maxTlsVersion, const std::string& tls12Suites) {
    Handshake outcome;
    Socket socket(port);
    if (!socket.connected()) {
        return outcome;
    }
    auto context = clientContext({trustedCa, {}, {}}, maxTlsVersion);
    SSL_CTX_set_min_proto_version(context.get(), minTlsVersion);
    if (!tls12Suites.empty() && SSL_CTX_set_cipher_list(context.get(), tls12Suites.c_str()) != 1) {
        return outcome;
    }
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), socket.fd());
    outcome.done = SSL_connect(ssl.get()) == 1;
    if (outcome.done) {
        outcome.protocol = SSL_get_version(ssl.get());
        outcome.suite = SSL_get_cipher_name(ssl.get());
        SSL_shutdown(ssl.get());
    }
    return outcome;
}

// Offers no client certificate. In TLS 1.3 the client can finish its handshake before the server
// has judged that, so a refusal shows only on a later write or read.
RefusalSeen refusalAfterPause(int port, const std::filesystem::path& trustedCa,
                              std::chrono::milliseconds pause, const std::string& request) {
    RefusalSeen seen;
    Socket socket(port);
    if (!socket.connected()) {
        return seen;
    }
    auto context = clientContext({trustedCa, {}, {}}, TLS1_3_VERSION);
    SSL_CTX_set_min_proto_version(context.get(), TLS1_3_VERSION);
    std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), socket.fd());
    seen.handshakeDone = SSL_connect(ssl.get()) == 1;
    if (!seen.handshakeDone) {
        return seen;
    }
    // Gives the server time to refuse and close before the request is written.
    std::this_thread::sleep_for(pause);
    // Old entries in the error queue or errno would otherwise be reported as the reason for this
    // refusal.
    ERR_clear_error();
    errno = 0;
    seen.requestSent = SSL_write(ssl.get(), request.data(), static_cast<int>(request.size())) > 0;
    char buffer[4096];
    // After a failed write the read is skipped, so the write's own error is kept.
    if (!seen.requestSent || SSL_read(ssl.get(), buffer, sizeof buffer) <= 0) {
        const unsigned long error = ERR_peek_last_error();
        // OpenSSL's reason comes first, such as an alert from the server. If its queue is empty,
        // the failure came from the socket and errno describes it.
        const char* reason = error != 0 ? ERR_reason_error_string(error) : nullptr;
        seen.reason = reason != nullptr ? reason : std::strerror(errno);
    }
    return seen;
}

// Members are destroyed in reverse order, so ssl goes before the context.
struct PacedConnection::Tls {
    std::unique_ptr<SSL_CTX, ContextFree> context;
    std::unique_ptr<SSL, SslFree> ssl;
};

// Null files gives a plain TCP connection, on which tls_ stays empty. open_ first means connected
// and, with TLS, then also that the handshake succeeded.
PacedConnection::PacedConnection(int port, const ClientFiles* files)
    : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    open_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (!open_ || files == nullptr) {
        return;
    }
    timeval limit{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    tls_ = std::make_unique<Tls>();
    tls_->context = clientContext(*files, TLS1_3_VERSION);
    tls_->ssl.reset(SSL_new(tls_->context.get()));
    SSL_set_fd(tls_->ssl.get(), fd_);
    open_ = SSL_connect(tls_->ssl.get()) == 1;
}

// The SSL object is freed while its descriptor is still valid. No SSL_shutdown is called, so the
// server sees the TCP connection close without a close_notify.
PacedConnection::~PacedConnection() {
    tls_.reset();
    ::close(fd_);
}

// Works over TLS only; on a plain connection it returns false and sends nothing.
bool PacedConnection::send(std::string_view bytes) {
    return tls_ && SSL_write(tls_->ssl.get(), bytes.data(), static_cast<int>(bytes.size())) > 0;
}

// Collects bytes until the server closes or the wait runs out. Once open_ is false it stays so,
// and later calls return empty at once.
std::string PacedConnection::readUntilClosed(std::chrono::milliseconds wait) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    open_ = open_ && fd_ >= 0;
    while (open_ && std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Bytes already decrypted inside the SSL object don't make the socket readable, so poll
        // would wait although data is there.
        const bool buffered = tls_ && SSL_pending(tls_->ssl.get()) > 0;
        pollfd ready{fd_, POLLIN, 0};
        // At least 1 ms: a remainder under a millisecond rounds to 0, which would spin, and a
        // negative time-out would make poll wait without end.
        if (!buffered && ::poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) {
            continue;
        }
        char buffer[4096];
        const int got = tls_ ? SSL_read(tls_->ssl.get(), buffer, sizeof buffer)
                             : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
        if (got <= 0) {
            open_ = false;
        } else {
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }
    return received;
}

// Bytes that arrive during the wait are dropped, so read them first if they matter.
bool PacedConnection::closedWithin(std::chrono::milliseconds wait) {
    readUntilClosed(wait);
    return !open_;
}

// Lists the server's end of each open connection by walking the process's descriptors, which needs
// Linux's /proc. Client sockets in the same process drop out because their local port is not
// serverPort.
std::vector<AcceptedConnection> acceptedConnections(int serverPort) {
    std::vector<AcceptedConnection> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) {
        return found;
    }
    while (const dirent* entry = ::readdir(folder)) {
        int fd = std::atoi(entry->d_name);
        struct stat info {};
        // atoi turns "." and ".." into 0, a real descriptor, so names starting with a dot are
        // skipped. The folder's own descriptor is listed too, but is no socket.
        if (entry->d_name[0] == '.' || ::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            portOf(local) != serverPort ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;  // not ours, or the listening socket
        }
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        ::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size);
        // The peer's port is the client's local port, which tells the connections apart.
        found.push_back({portOf(peer), noDelay != 0});
    }
    ::closedir(folder);
    return found;
}

}  // namespace gnre_sim::testing
