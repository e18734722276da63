// The network side of `kestrel diagnosticar`: resolving a name, a TCP connection with a time-out,
// the proxy's CONNECT tunnel and TLS handshakes. Each reports what happened in its own terms; the
// steps (diagnosis_steps.h) turn that into verdicts and advice. POSIX sockets and OpenSSL.
#pragma once

#include <netdb.h>
#include <openssl/ssl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::cli {

struct Endpoint {
    std::string host;
    std::string port = "443";
};

// "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address keeps its colons.
Endpoint splitHostPort(const std::string& value);

class Socket {
public:
    Socket() = default;
    explicit Socket(int descriptor) : descriptor_(descriptor) {}
    ~Socket();
    Socket(Socket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Socket& operator=(Socket&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

struct Resolution {
    AddressList addresses{nullptr, &::freeaddrinfo};  // null when the name was not resolved
    std::string firstAddress;                         // "127.0.0.1"
    std::string error;                                // the resolver's words when it failed
};
Resolution resolveName(const Endpoint& endpoint);

struct Connection {
    Socket socket;      // not valid when no address answered
    std::string error;  // the last address's failure
    std::chrono::milliseconds elapsed{0};
};
// Tries each address in turn, waiting at most `timeout` for each; the connected socket keeps that
// time-out for sending and receiving.
Connection connectTcp(const addrinfo* addresses, std::chrono::seconds timeout);

struct Tunnel {
    std::optional<std::string> failure;  // what went wrong, or the proxy's status line when not 200
    std::string status;                  // the proxy's status line ("HTTP/1.1 200 Connection established")
};
// CONNECT target through the proxy on socket, with Basic credentials when a user name is given.
Tunnel openTunnel(int socket, const Endpoint& target, const std::string& userName,
                  const std::string& password);

using SslContext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;
using Ssl = std::unique_ptr<SSL, decltype(&SSL_free)>;

// The text of OpenSSL's oldest error on this thread (empty when none), and clears the queue.
std::string openSslError();

// A client context that verifies the server with the system's CAs and those of caFile (when given).
SslContext newClientContext(const std::string& caFile);

struct Handshake {
    Ssl ssl{nullptr, &SSL_free};  // null when the handshake failed
    long verifyResult = X509_V_OK;
    std::string failure;
    // Whether the server's certificate was seen and passed the checks, even when the handshake
    // failed later (a server that refuses a connection without a client certificate).
    bool serverTrusted = false;
    // "TLSv1.2, suíte ECDHE-RSA-AES256-GCM-SHA384, ": what the two sides settled on by then; empty
    // before the server's hello.
    std::string agreed;
};
Handshake handshake(SSL_CTX* context, int descriptor, const std::string& host);

// Installs a client certificate and its PEM private key in the context; false when either is refused.
bool presentClientCertificate(SSL_CTX* context, X509* certificate, const std::string& privateKeyPem);

// The same with a key that signs elsewhere (on a token), the chain that goes with the certificate,
// and, for a key that cannot make RSA-PSS signatures, only RSA PKCS#1 v1.5 offered (as the
// library's transport does).
bool presentClientKey(SSL_CTX* context, X509* certificate, const std::vector<X509*>& chain, EVP_PKEY* key,
                      bool pkcs1SignaturesOnly);

// With TLS 1.3 a refusal of the client certificate comes as an alert after the handshake: waits
// briefly and gives the alert, if one came. Session tickets, silence or the server's own idle close
// mean the certificate was accepted.
std::optional<std::string> alertAfterHandshake(SSL* ssl, int descriptor);

}  // namespace kestrel::cli
