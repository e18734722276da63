// Deadlines for what a client paces: its TLS handshake and the headers of each request. A
// connection past its deadline is shut down, which ends its worker's wait at once. The read
// time-out alone restarts with every byte, so a client that sends nothing, or a byte now and then,
// would otherwise keep a worker for as long as it likes; enough of them stall every other client.
//
// Tracked from the TLS layer: the context's info callback starts the handshake deadline and, when
// the handshake is done, the header deadline; the server tells when a request's headers are in
// (no deadline while it is served: a slow answer is the simulator's own doing) and when an answer
// went out (the next request's headers, on a kept connection, get a deadline again). A connection
// is forgotten when its SSL object is freed, before its socket is closed, so a socket number that
// is used again is never shut down by mistake.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace gnre_sim {

class ConnectionDeadlines {
public:
    ConnectionDeadlines(std::chrono::milliseconds handshake, std::chrono::milliseconds headers);
    ~ConnectionDeadlines();
    ConnectionDeadlines(const ConnectionDeadlines&) = delete;
    ConnectionDeadlines& operator=(const ConnectionDeadlines&) = delete;

    // Makes every connection of the context tracked. The context must not outlive this object.
    bool install(SSL_CTX& context);
    void headersReceived(const SSL* ssl);
    void answered(const SSL* ssl);
    // Connections shut down for passing a deadline, since the start.
    int cutConnections() const;

private:
    using Clock = std::chrono::steady_clock;
    enum class Stage { Handshake, Headers, Serving };
    struct Tracked {
        Stage stage;
        Clock::time_point deadline;
    };

    static void onTlsEvent(const SSL* ssl, int where, int value);
    static void onSslFreed(void* parent, void* data, CRYPTO_EX_DATA*, int, long, void*);
    static int sslIndex();
    static int contextIndex();

    void handshakeStarted(SSL* ssl);
    void handshakeDone(SSL* ssl);
    void forget(const SSL* ssl);
    void watch();

    const std::chrono::milliseconds handshake_;
    const std::chrono::milliseconds headers_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<const SSL*, Tracked> tracked_;
    int cut_ = 0;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace gnre_sim
