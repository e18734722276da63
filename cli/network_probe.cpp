/*
 * Makes a connection step by step so that each stage can be reported by itself: name lookup, TCP
 * connection, an optional proxy tunnel, the TLS handshake and a late alert from the server. The
 * address list feeds connectTcp, whose socket serves openTunnel and handshake, and the resulting
 * SSL object goes to alertAfterHandshake. Network failures come back as text in the result rather
 * than as exceptions. A client certificate must be put in the context before handshake, because
 * SSL_new copies the context's settings. The SSL object does not own the descriptor, so the Socket
 * must outlive it.
 */
#include "network_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "transport/pkcs1_client_signatures.h"

namespace kestrel::cli {

Endpoint splitHostPort(const std::string& value) {
    Endpoint endpoint;
    const auto colon = value.rfind(':');
    // Splits only on a single colon with no bracket: "proxy:8080" gives proxy and 8080. A bare
    // IPv6 address such as 2001:db8::1 has several colons and stays whole, with the port left at
    // Endpoint's initial value.
    if (colon != std::string::npos && value.find(']') == std::string::npos && value.find(':') == colon) {
        endpoint.host = value.substr(0, colon);
        endpoint.port = value.substr(colon + 1);
    } else {
        endpoint.host = value;
    }
    // "[::1]" becomes "::1", the form getaddrinfo takes.
    if (endpoint.host.size() > 2 && endpoint.host.front() == '[' && endpoint.host.back() == ']') {
        endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
    }
    return endpoint;
}

Socket::~Socket() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

Resolution resolveName(const Endpoint& endpoint) {
    Resolution resolution;
    addrinfo hints{};
    // Without a socket type, getaddrinfo may list the same address once per type and connectTcp
    // would try it repeatedly.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &found);
    if (result != 0) {
        resolution.error = ::gai_strerror(result);
        return resolution;
    }
    // The Resolution now owns the list, so it must stay alive while connectTcp walks it.
    resolution.addresses.reset(found);
    char text[INET6_ADDRSTRLEN] = "";
    // The address sits at a different offset in the IPv4 and IPv6 structures. Only the first one
    // is turned into text; connectTcp still tries the others.
    const void* address =
        found->ai_family == AF_INET6
            ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
            : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
    ::inet_ntop(found->ai_family, address, text, sizeof text);
    resolution.firstAddress = text;
    return resolution;
}

// Tries the addresses in the resolver's order and returns the first that connects. The timeout
// applies to each address: with 10 s, two silent ones take about 20 s. elapsed counts from the
// first attempt, failed ones included.
Connection connectTcp(const addrinfo* addresses, std::chrono::seconds timeout) {
    Connection connection;
    // This text stays if the list is empty or no socket can be created.
    connection.error = "nenhum endereço";
    const auto start = std::chrono::steady_clock::now();
    for (const addrinfo* address = addresses; address != nullptr; address = address->ai_next) {
        Socket socket(
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
        if (!socket) {
            continue;
        }
        // Non-blocking while connecting, so that poll sets the time limit and not the system's
        // much longer one. The saved flags are put back on success.
        const int flags = ::fcntl(socket.get(), F_GETFL);
        ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK);
        int result = ::connect(socket.get(), address->ai_addr, address->ai_addrlen);
        if (result != 0 && errno == EINPROGRESS) {
            pollfd wait{socket.get(), POLLOUT, 0};
            const int ready = ::poll(&wait, 1, static_cast<int>(timeout.count() * 1000));
            if (ready <= 0) {
                connection.error = "sem resposta em " + std::to_string(timeout.count()) + " s";
                continue;
            }
            // Writable only means the attempt has ended; SO_ERROR tells how. Copying it to errno
            // lets the check below report immediate and delayed failures alike.
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size);
            result = error == 0 ? 0 : -1;
            errno = error;
        }
        if (result != 0) {
            // Each failure overwrites the one before, so the caller sees the last address's error.
            connection.error = std::strerror(errno);
            continue;
        }
        ::fcntl(socket.get(), F_SETFL, flags);
        // The socket is blocking again, so these limits bound each later send and receive, in the
        // tunnel and in the handshake.
        timeval limit{static_cast<time_t>(timeout.count()), 0};
        ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        connection.socket = std::move(socket);
        connection.error.clear();
        connection.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        return connection;
    }
    return connection;
}

Tunnel openTunnel(int socket, const Endpoint& target, const std::string& userName,
                  const std::string& password) {
    Tunnel tunnel;
    std::string request = "CONNECT " + target.host + ":" + target.port + " HTTP/1.1\r\nHost: " + target.host +
                          ":" + target.port + "\r\n";
    if (!userName.empty()) {
        const std::string credentials = userName + ":" + password;
        // Base64 needs 4 characters for every 3 bytes begun, plus the NUL that EVP_EncodeBlock
        // writes: 5 bytes need 8 + 1. The resize below drops the NUL.
        std::string encoded(4 * ((credentials.size() + 2) / 3) + 1, '\0');
        const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                           reinterpret_cast<const unsigned char*>(credentials.data()),
                                           static_cast<int>(credentials.size()));
        encoded.resize(static_cast<std::size_t>(length));
        request += "Proxy-Authorization: Basic " + encoded + "\r\n";
    }
    request += "\r\n";
    // MSG_NOSIGNAL turns a connection closed by the proxy into an error return; otherwise SIGPIPE
    // would end the program.
    if (::send(socket, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        tunnel.failure = "o proxy fechou a conexão";
        return tunnel;
    }
    std::string answer;
    char buffer[512];
    // An answer may come in pieces, so reading goes on to the blank line that ends the headers.
    // The size test stops a proxy that never sends one.
    while (answer.find("\r\n\r\n") == std::string::npos && answer.size() < 16384) {
        const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0) {
            tunnel.failure = "o proxy não respondeu ao CONNECT";
            return tunnel;
        }
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    tunnel.status = answer.substr(0, answer.find("\r\n"));
    const auto space = tunnel.status.find(' ');
    // "HTTP/1.1 407 Proxy Authentication Required" gives "407", and the whole status line becomes
    // the failure.
    const std::string code = space == std::string::npos ? "" : tunnel.status.substr(space + 1, 3);
    if (code != "200") {
        tunnel.failure = tunnel.status;
    }
    return tunnel;
}

// Returns the oldest queued error, or an empty text when there is none, then clears the queue so
// that a later step does not report this one's leftovers.
std::string openSslError() {
    const unsigned long code = ERR_get_error();
    char text[256] = "";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    return text;
}

SslContext newClientContext(const std::string& caFile) {
    SslContext context(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
    SSL_CTX_set_default_verify_paths(context.get());
    // Adds to the system's authorities and does not replace them.
    if (!caFile.empty()) {
        SSL_CTX_load_verify_locations(context.get(), caFile.c_str(), nullptr);
    }
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    return context;
}

namespace {

// So that the user sees whether this machine meets the portal's offer: a server that refuses to go on
// without a client certificate has chosen both by then.
std::string agreedProtocolAndSuite(const SSL* ssl) {
    const SSL_CIPHER* suite = SSL_get_current_cipher(ssl);
    // No suite yet means the handshake stopped before the two sides agreed on one.
    if (suite == nullptr) {
        return {};
    }
    return std::string(SSL_get_version(ssl)) + ", suíte " + SSL_CIPHER_get_name(suite) + ", ";
}

}  // namespace

Handshake handshake(SSL_CTX* context, int descriptor, const std::string& host) {
    Handshake result;
    Ssl ssl(SSL_new(context), &SSL_free);
    SSL_set_fd(ssl.get(), descriptor);
    // Two separate uses of the name: this one tells the server which site is wanted, and the next
    // makes verification require a certificate issued for that host.
    SSL_set_tlsext_host_name(ssl.get(), host.c_str());
    SSL_set1_host(ssl.get(), host.c_str());
    const int connected = SSL_connect(ssl.get());
    // Read before the failure return, so the caller can tell a bad server certificate from a
    // refusal for another reason.
    result.verifyResult = SSL_get_verify_result(ssl.get());
    // The verify result is also X509_V_OK when no certificate arrived, so its presence is tested
    // as well.
    result.serverTrusted =
        result.verifyResult == X509_V_OK && SSL_get0_peer_certificate(ssl.get()) != nullptr;
    result.agreed = agreedProtocolAndSuite(ssl.get());
    if (connected != 1) {
        result.failure = openSslError();
        return result;
    }
    result.ssl = std::move(ssl);
    return result;
}

bool presentClientCertificate(SSL_CTX* context, X509* certificate, const std::string& privateKeyPem) {
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(
        BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    // The certificate goes in first, so that OpenSSL can refuse a key that does not match it. The
    // context takes its own reference to the key, and the local one can be freed.
    return key && SSL_CTX_use_certificate(context, certificate) == 1 &&
           SSL_CTX_use_PrivateKey(context, key.get()) == 1;
}

bool presentClientKey(SSL_CTX* context, X509* certificate, const std::vector<X509*>& chain, EVP_PKEY* key,
                      bool pkcs1SignaturesOnly) {
    if (SSL_CTX_use_certificate(context, certificate) != 1 || SSL_CTX_use_PrivateKey(context, key) != 1) {
        return false;
    }
    for (X509* link : chain) {
        // add1 takes a new reference, so the caller still owns the chain's certificates.
        if (SSL_CTX_add1_chain_cert(context, link) != 1) {
            return false;
        }
    }
    return !pkcs1SignaturesOnly || signWithPkcs1Only(context);
}

// In TLS 1.3 the client finishes its handshake before the server has judged the client
// certificate, so a refusal shows up only on a later read. Silence for two seconds, data, or a
// close without an alert all give nullopt.
std::optional<std::string> alertAfterHandshake(SSL* ssl, int descriptor) {
    // Needed besides poll: a session ticket can wake poll, and SSL_peek then waits for more. The
    // limit stays on the socket afterwards.
    timeval limit{2, 0};
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    pollfd wait{descriptor, POLLIN, 0};
    if (::poll(&wait, 1, 2000) > 0) {
        char byte = 0;
        if (SSL_peek(ssl, &byte, 1) <= 0) {
            const std::string error = openSslError();
            if (error.find("alert") != std::string::npos) {
                return error;
            }
        }
    }
    return std::nullopt;
}

}  // namespace kestrel::cli
