/*
 * Tests how X display names are parsed and whether the server behind a display is found to answer.
 * The parser gets a table of good and bad names. The probe gets a real listener on a loopback
 * port, which is asked for under the same display name while it is open and again after it is
 * closed.
 */
#include "ui/x_display_probe.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace kestrel::ui {
namespace {

TEST(XDisplayProbeTest, ParsesDisplayNames) {
    struct Case {
        const char* text;
        bool valid;
        const char* host;
        int display;
    };
    // The screen number after the dot is dropped, so ":1.0" is display 1. An empty host means this
    // machine, and "unix" gives the same; a "tcp/" in front is removed. For invalid names only the
    // refusal is checked, not the host and display columns.
    const Case cases[] = {
        {":0", true, "", 0},
        {":1.0", true, "", 1},
        {"unix:2", true, "", 2},
        {"localhost:10.0", true, "localhost", 10},
        {"tcp/192.0.2.7:3", true, "192.0.2.7", 3},
        {"", false, "", 0},
        {"0", false, "", 0},
        {":", false, "", 0},
        {":x", false, "", 0},
        {":1x", false, "", 0},
        {":-1", false, "", 0},
        {":70000", false, "", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseXDisplay(c.text);
        // ASSERT stops the test at a wrong verdict, and the values are read only when there are
        // some.
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->host, c.host) << c.text;
            EXPECT_EQ(parsed->display, c.display) << c.text;
        }
    }
}

// A listening loopback port in the X range, as a display "localhost:N" would use.
class LoopbackListener {
public:
    // Display N belongs to TCP port 6000 + N. The first port that can be bound from 6050 to 6399
    // is kept: if 6050 is taken, 6051 is tried and the name becomes "localhost:51". When none is
    // free, port() stays 0, which the test must check before it uses display().
    LoopbackListener() {
        for (int display = 50; display < 400 && port_ == 0; ++display) {
            descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + display));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(descriptor_, 1) == 0) {
                port_ = 6000 + display;
            } else {
                ::close(descriptor_);
                descriptor_ = -1;
            }
        }
    }
    ~LoopbackListener() { close(); }
    // May be called more than once: -1 marks the descriptor as closed, so the destructor does not
    // close a number that may by then belong to something else.
    void close() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }
    std::string display() const { return "localhost:" + std::to_string(port_ - 6000); }
    int port() const { return port_; }

private:
    int descriptor_ = -1;
    int port_ = 0;
};

TEST(XDisplayProbeTest, AsksTheServerBehindTheDisplay) {
    LoopbackListener listener;
    ASSERT_NE(listener.port(), 0) << "no free loopback port in the X range";
    // Nobody calls accept(), and nobody needs to: the system completes a connection to a listening
    // socket by itself.
    EXPECT_TRUE(xDisplayReachable(listener.display()));
    listener.close();
    EXPECT_FALSE(xDisplayReachable(listener.display())) << "nobody listens any more";

    EXPECT_FALSE(xDisplayReachable(":59999")) << "no local socket of that number";
    EXPECT_FALSE(xDisplayReachable("garbage"));
    EXPECT_TRUE(xDisplayReachable("192.0.2.7:0")) << "another host's display is not probed";
}

}  // namespace
}  // namespace kestrel::ui
