#include "refused_handshake.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

namespace gnre_sim {

void lingerAfterRefusal(const SSL& ssl, int where, int alert, std::chrono::milliseconds linger) {
    const bool fatalAlertWritten = (where & SSL_CB_WRITE_ALERT) != 0 && (alert >> 8) == SSL3_AL_FATAL;
    if (!fatalAlertWritten || SSL_in_init(&ssl) == 0) {
        return;
    }
    const int fd = SSL_get_fd(&ssl);
    if (fd < 0 || ::shutdown(fd, SHUT_WR) != 0) {
        return;
    }
    // The socket is non-blocking during the handshake: wait for each read, never past the end.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + linger;
    char discarded[4096];
    for (auto left = linger; left.count() > 0;
         left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return;
        }
        const auto got = ::recv(fd, discarded, sizeof discarded, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return;  // the client closed, or the connection is gone
        }
    }
}

}  // namespace gnre_sim
