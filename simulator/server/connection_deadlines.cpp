/*
 * Keeps a table of TLS connections, each with a stage and a deadline, and runs one watcher thread
 * that shuts down the sockets of those past their deadline. OpenSSL callbacks add, advance and
 * remove entries, while the HTTP server reports received headers and sent answers. One mutex
 * guards the table, the counter and the stop flag.
 */
#include "connection_deadlines.h"

#include <sys/socket.h>

#include <algorithm>

#include "refused_handshake.h"

namespace gnre_sim {

ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds handshake,
                                         std::chrono::milliseconds headers)
    : handshake_(handshake), headers_(headers), watcher_([this] { watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        // The flag changes under the mutex, so the watcher cannot miss it between its test and its
        // wait.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    watcher_.join();
}

int ConnectionDeadlines::sslIndex() {
    // The index is registered once per process, and its free callback runs when an SSL object is
    // freed.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &onSslFreed);
    return index;
}

int ConnectionDeadlines::contextIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

bool ConnectionDeadlines::install(SSL_CTX& context) {
    // Asking for both indexes here brings a failed registration to light before any connection
    // exists.
    if (sslIndex() < 0 || contextIndex() < 0 || SSL_CTX_set_ex_data(&context, contextIndex(), this) != 1) {
        return false;
    }
    SSL_CTX_set_info_callback(&context, &onTlsEvent);
    return true;
}

void ConnectionDeadlines::onTlsEvent(const SSL* ssl, int where, int value) {
    // The context has one info callback; a refused handshake's close is told here too.
    lingerAfterRefusal(*ssl, where, value);
    auto* self = static_cast<ConnectionDeadlines*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), contextIndex()));
    if (self == nullptr) {
        return;
    }
    auto* connection = const_cast<SSL*>(ssl);
    // `where` is a bit mask, so its flags are tested with & and not compared.
    if ((where & SSL_CB_HANDSHAKE_START) != 0) {
        self->handshakeStarted(connection);
    } else if ((where & SSL_CB_HANDSHAKE_DONE) != 0) {
        self->handshakeDone(connection);
    }
}

// Called for every SSL object freed; only those that carry this object were tracked.
void ConnectionDeadlines::onSslFreed(void* parent, void* data, CRYPTO_EX_DATA*, int, long, void*) {
    if (data != nullptr) {
        static_cast<ConnectionDeadlines*>(data)->forget(static_cast<SSL*>(parent));
    }
}

void ConnectionDeadlines::handshakeStarted(SSL* ssl) {
    std::lock_guard lock(mutex_);
    const auto [place, added] =
        tracked_.try_emplace(ssl, Tracked{Stage::Handshake, Clock::now() + handshake_});
    if (added) {
        // Marks the SSL object so that onSslFreed can find this tracker and remove the entry.
        SSL_set_ex_data(ssl, sslIndex(), this);
    } else if (place->second.stage != Stage::Serving) {
        place->second = {Stage::Handshake, Clock::now() + handshake_};  // a renegotiation
    }
    changed_.notify_all();
}

void ConnectionDeadlines::handshakeDone(SSL* ssl) {
    std::lock_guard lock(mutex_);
    // Only the handshake stage moves on, so a repeated event cannot extend a header deadline
    // already running.
    if (const auto place = tracked_.find(ssl);
        place != tracked_.end() && place->second.stage == Stage::Handshake) {
        place->second = {Stage::Headers, Clock::now() + headers_};
    }
    changed_.notify_all();
}

void ConnectionDeadlines::headersReceived(const SSL* ssl) {
    std::lock_guard lock(mutex_);
    if (const auto place = tracked_.find(ssl); place != tracked_.end()) {
        // No wake-up is needed: a removed deadline can only make the watcher wake early and find
        // nothing to do.
        place->second.stage = Stage::Serving;
    }
}

void ConnectionDeadlines::answered(const SSL* ssl) {
    std::lock_guard lock(mutex_);
    if (const auto place = tracked_.find(ssl); place != tracked_.end()) {
        place->second = {Stage::Headers, Clock::now() + headers_};
    }
    changed_.notify_all();
}

int ConnectionDeadlines::cutConnections() const {
    std::lock_guard lock(mutex_);
    return cut_;
}

void ConnectionDeadlines::forget(const SSL* ssl) {
    std::lock_guard lock(mutex_);
    tracked_.erase(ssl);
}

void ConnectionDeadlines::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Sleeps one second at most. A deadline 300 ms away shortens the wait to 300 ms, and a
        // change to the table wakes it sooner.
        auto next = Clock::now() + std::chrono::seconds(1);
        const auto now = Clock::now();
        // The mutex is held for the whole pass. A worker freeing an SSL object waits in forget(),
        // so the pointers stay valid here.
        for (auto& [ssl, connection] : tracked_) {
            if (connection.stage == Stage::Serving) {
                continue;
            }
            if (connection.deadline <= now) {
                // The worker's wait on this socket ends at once; it then frees the SSL object,
                // which forgets it here.
                ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
                // Takes the entry out of later passes, so one connection is not cut and counted
                // again while its worker winds down.
                connection.stage = Stage::Serving;
                ++cut_;
            } else {
                next = std::min(next, connection.deadline);
            }
        }
        changed_.wait_until(lock, next);
    }
}

}  // namespace gnre_sim
