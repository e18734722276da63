/*
 * Answers whether a display name leads to a live X server by opening a stream connection and
 * dropping it at once, without sending anything. The text is first split into host and display
 * number. An empty host then leads to the Unix sockets and a loopback name to the TCP port, while
 * other hosts skip the probe. Unreadable names count as unreachable.
 */
#include "ui/x_display_probe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

namespace kestrel::ui {
namespace {

constexpr int kFirstXPort = 6000;

// Owns one descriptor for the length of a probe. A failed socket() leaves -1, which connectTo
// reports as no connection and the destructor skips.
class Socket {
public:
    explicit Socket(int family) : descriptor_(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    // A copy would close the same descriptor twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool connectTo(const void* address, socklen_t size) const {
        return descriptor_ >= 0 && ::connect(descriptor_, static_cast<const sockaddr*>(address), size) == 0;
    }

private:
    int descriptor_;
};

// The X server listens on the abstract name and on the path of the same text.
bool localSocketAnswers(int display) {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    for (bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;  // abstract names start with a NUL byte
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        // The length stops at the last character of the name: in an abstract address further zero
        // bytes would count as part of the name and match no server.
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        if (Socket(AF_UNIX).connectTo(&address, size)) {
            return true;
        }
    }
    return false;
}

// A loopback connection is answered or refused at once, so no time-out is needed.
bool loopbackPortAnswers(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return Socket(AF_INET).connectTo(&address, sizeof address);
}

}  // namespace

std::optional<XDisplayAddress> parseXDisplay(std::string_view display) {
    // The last colon splits the text, so "tcp/localhost:10.0" gives host "localhost" and display
    // 10, probed on port 6010.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view host = display.substr(0, colon);
    if (const std::size_t slash = host.find('/'); slash != std::string_view::npos) {
        host.remove_prefix(slash + 1);  // "protocol/host"
    }
    const std::string_view number = display.substr(colon + 1);
    XDisplayAddress address{std::string(host == "unix" ? std::string_view() : host), 0};
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), address.display);
    // The end test comes first, so *end is read only while it lies inside the text.
    const bool rest = end == number.data() + number.size() || *end == '.';
    // Numbers above 59535 are refused because 6000 + N would pass the last TCP port.
    if (error != std::errc() || end == number.data() || !rest || address.display < 0 ||
        address.display > 65535 - kFirstXPort) {
        return std::nullopt;
    }
    return address;
}

bool xDisplayReachable(std::string_view display) {
    const std::optional<XDisplayAddress> address = parseXDisplay(display);
    if (!address) {
        return false;
    }
    if (address->host.empty()) {
        return localSocketAnswers(address->display);
    }
    if (address->host == "localhost" || address->host == "127.0.0.1") {
        return loopbackPortAnswers(kFirstXPort + address->display);
    }
    return true;
}

}  // namespace kestrel::ui
