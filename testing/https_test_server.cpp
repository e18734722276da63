/*
 * Runs an httplib TLS server on a loopback port, in a thread of its own, and keeps a copy of the
 * GET and POST requests that reach it. The constructor sets up the OpenSSL context, routes both
 * methods to State::serve, binds and then starts listening; serve records the request, runs the
 * current handler and turns its Reply into the response. Server threads and the test share State:
 * its mutex guards the handler and the recorded requests, while the port is written before the
 * thread starts. The listening loop has to end before State goes away, because the lambdas given
 * to httplib hold a reference to it.
 */
#include "kestrel/testing/https_test_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kestrel::testing {
namespace {

// Sizes are compared first: the views need not end in a NUL, and "Accept" would otherwise match
// the start of "Accept-Encoding".
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string peerSubject(const httplib::Request& request) {
    if (!request.ssl) {
        return {};
    }
    // get1 hands over a reference of our own, given back by X509_free once the subject is in a
    // string.
    X509* peer = SSL_get1_peer_certificate(request.ssl);
    if (!peer) {
        return {};
    }
    std::string subject = pki::Certificate::fromNative(peer).subject();
    X509_free(peer);
    return subject;
}

// A false result leaves the httplib server invalid, which the constructor turns into an exception.
bool configureContext(SSL_CTX& context, const IssuedCertificate& identity,
                      const HttpsTestServerOptions& options) {
    const std::optional<pki::Certificate>& clientCa = options.requiredClientCa;
    // The cap at TLS 1.2 makes the list count: set_cipher_list does not govern TLS 1.3 suites, so
    // a 1.3 handshake would pass it by.
    if (!options.tls12Suites.empty() &&
        (SSL_CTX_set_max_proto_version(&context, TLS1_2_VERSION) != 1 ||
         SSL_CTX_set_cipher_list(&context, options.tls12Suites.c_str()) != 1)) {
        return false;
    }
    // Certificate first: OpenSSL then checks that the key belongs to it and refuses a mismatched
    // pair here.
    if (SSL_CTX_use_certificate(&context, identity.certificate.native()) != 1 ||
        SSL_CTX_use_PrivateKey(&context, identity.key.native()) != 1) {
        return false;
    }
    for (const auto& link : identity.chain) {
        if (SSL_CTX_add1_chain_cert(&context, link.native()) != 1) {
            return false;
        }
    }
    if (clientCa) {
        // A client resuming a session (a kept connection that the server closed) is refused
        // with an internal error unless the sessions carry a context of this server.
        static const unsigned char kSessionContext[] = "kestrel-test-server";
        // The size less one leaves out the closing NUL: 19 bytes, within OpenSSL's limit of 32.
        SSL_CTX_set_session_id_context(&context, kSessionContext, sizeof kSessionContext - 1);
        // The store is what client chains are verified against; the client CA list is only the
        // hint sent to clients for choosing a certificate. VERIFY_PEER alone would still let in a
        // client that presents none.
        X509_STORE_add_cert(SSL_CTX_get_cert_store(&context), clientCa->native());
        SSL_CTX_add_client_CA(&context, clientCa->native());
        SSL_CTX_set_verify(&context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return true;
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) {
            return value;
        }
    }
    // A header sent with an empty value gives the same result; hasHeader tells the two apart.
    return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
    for (const auto& header : headers) {
        if (sameName(header.first, name)) {
            return true;
        }
    }
    return false;
}

struct HttpsTestServer::State {
    State(IssuedCertificate identityToUse, HttpsTestServerOptions optionsToUse)
        : identity(std::move(identityToUse)), options(std::move(optionsToUse)) {}

    IssuedCertificate identity;
    HttpsTestServerOptions options;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    RequestHandler handler = [](const RecordedRequest&) { return Reply{}; };
    std::vector<RecordedRequest> requests;

    // httplib calls the provider after serve has returned, so the body and the count of sent bytes
    // live in shared pointers that copies of the lambda share. A body of 10 bytes with pieceSize 4
    // goes out as 4, 4 and 2; the fourth call ends it.
    static void sendInPieces(httplib::Response& response, Reply reply) {
        auto body = std::make_shared<std::string>(std::move(reply.body));
        auto sent = std::make_shared<std::size_t>(0);
        response.set_chunked_content_provider(
            reply.contentType,
            [body, sent, piece = reply.pieceSize, pause = reply.pause](std::size_t, httplib::DataSink& sink) {
                // An empty body ends here on the first call, without a pause.
                if (*sent >= body->size()) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(pause);
                std::size_t size = std::min(piece, body->size() - *sent);
                bool written = sink.write(body->data() + *sent, size);
                *sent += size;
                return written;  // false: the client went away, stop
            });
    }

    void serve(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded{request.method, request.path,         {},
                                 request.body,   peerSubject(request), request.remote_port};
        for (const auto& header : request.headers) {
            recorded.headers.push_back(header);
        }
        // The handler is copied under the lock and called outside it, so a slow handler blocks no
        // other request, and one that calls setHandler or requests() does not deadlock.
        RequestHandler current;
        {
            std::lock_guard lock(mutex);
            // Recorded before the handler runs, so a delayed or dropped request is visible to the
            // test too.
            requests.push_back(recorded);
            current = handler;
        }
        Reply reply = current(recorded);
        // shutdown ends the connection but leaves the descriptor open for httplib to close. The
        // delay and the other Reply fields are ignored in this case.
        if (reply.dropConnection && request.ssl) {
            ::shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);  // the answer written next goes nowhere
            return;
        }
        if (reply.delay.count() > 0) {
            std::this_thread::sleep_for(reply.delay);
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        if (reply.pieceSize > 0) {
            sendInPieces(response, std::move(reply));
            return;
        }
        if (!reply.contentType.empty()) {
            response.set_header("Content-Type", reply.contentType);
        }
        response.body = std::move(reply.body);
    }
};

HttpsTestServer::HttpsTestServer(const IssuedCertificate& serverCertificate, HttpsTestServerOptions options)
    : state_(std::make_unique<State>(serverCertificate, std::move(options))) {
    State& state = *state_;
    state.server = std::make_unique<httplib::SSLServer>(
        [&state](SSL_CTX& context) { return configureContext(context, state.identity, state.options); });
    if (!state.server->is_valid()) {
        throw std::runtime_error("HttpsTestServer: TLS set-up failed");
    }
    auto serve = [&state](const httplib::Request& request, httplib::Response& response) {
        state.serve(request, response);
    };
    state.server->set_keep_alive_timeout(state.options.keepAliveTimeout.count());
    state.server->Get(".*", serve);
    state.server->Post(".*", serve);
    // Binding on the calling thread makes the port known, and a failure throwable, before any
    // thread exists.
    state.port = state.server->bind_to_any_port("127.0.0.1");
    if (state.port <= 0) {
        throw std::runtime_error("HttpsTestServer: cannot bind a loopback port");
    }
    state.thread = std::thread([&state] { state.server->listen_after_bind(); });
    // Waits at most 500 times 10 ms, five seconds, for the loop to run, since httplib's stop()
    // acts on a running server.
    for (int i = 0; i < 500 && !state.server->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

HttpsTestServer::~HttpsTestServer() {
    stop();
}

// After the join the thread is no longer joinable, so a second call, such as the destructor's
// after an explicit stop, does nothing. The recorded requests stay readable.
void HttpsTestServer::stop() {
    if (state_->thread.joinable()) {
        state_->server->stop();
        state_->thread.join();
    }
}

// A request already past its copy of the handler finishes with the old one.
void HttpsTestServer::setHandler(RequestHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->handler = std::move(handler);
}

int HttpsTestServer::port() const {
    return state_->port;
}

std::string HttpsTestServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(state_->port) + std::string(path);
}

std::vector<RecordedRequest> HttpsTestServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int unusedLoopbackPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks the kernel to pick a free one; getsockname then reads which
    // it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // The socket is closed before the check below, so the failure path leaks no descriptor.
    if (socket >= 0) {
        ::close(socket);
    }
    if (port <= 0) {
        throw std::runtime_error("unusedLoopbackPort: no port");
    }
    return port;
}

}  // namespace kestrel::testing
