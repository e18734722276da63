/*
 * Checks the choice of a Qt platform with made-up probes, so the result does not depend on the
 * display of the machine that runs it, and then the Unix socket probe against a real listener. The
 * first test hands the settings of each table row to qtPlatformFor and compares the platform that
 * comes back. The second takes one path through three states: no file, a listening socket, and a
 * file whose listener is gone.
 */
#include "ui/qt_platform_choice.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

namespace kestrel::ui {
namespace {

// X answers on ":0" only; Wayland answers on "/run/user/1000/wayland-0" only.
DisplayProbes fakeProbes() {
    return {[](std::string_view display) { return display == ":0"; },
            [](const std::string& path) { return path == "/run/user/1000/wayland-0"; }};
}

TEST(QtPlatformChoiceTest, AWindowOnlyWhereADisplayAnswers) {
    struct Case {
        const char* name;
        DisplaySettings settings;
        std::optional<std::string> platform;
    };
    const std::string runtime = "/run/user/1000";
    // A field left out of a row is an empty string, which stands for an unset variable. With only
    // runtimeDir given, the default name "wayland-0" is joined to "/run/user/1000", which is the
    // one path the made-up probe accepts. The fields named in a row must follow the order of their
    // declaration in DisplaySettings, or the row does not compile.
    const Case cases[] = {
        {"nothing set", {}, std::nullopt},
        {"X answers", {.display = ":0"}, "xcb"},
        {"X does not answer", {.display = ":7"}, std::nullopt},
        {"offscreen shows nothing", {.qtPlatform = "offscreen"}, std::nullopt},
        {"offscreen with an X display", {.qtPlatform = "offscreen", .display = ":0"}, std::nullopt},
        {"xcb without DISPLAY", {.qtPlatform = "xcb"}, std::nullopt},
        {"xcb with a dead X", {.qtPlatform = "xcb", .display = ":7"}, std::nullopt},
        {"stale WAYLAND_DISPLAY", {.waylandDisplay = "wayland-9", .runtimeDir = runtime}, std::nullopt},
        {"Wayland answers", {.waylandDisplay = "wayland-0", .runtimeDir = runtime}, "wayland"},
        {"Wayland's default socket", {.runtimeDir = runtime}, "wayland"},
        {"Wayland without a runtime folder", {.waylandDisplay = "wayland-0"}, std::nullopt},
        {"absolute Wayland socket", {.waylandDisplay = "/run/user/1000/wayland-0"}, "wayland"},
        {"list falls to the one that answers",
         {.qtPlatform = "wayland;xcb", .display = ":0", .waylandDisplay = "wayland-9", .runtimeDir = runtime},
         "xcb"},
        {"headless asked for", {.kestrelUi = "headless", .display = ":0"}, std::nullopt},
        {"qt asked for: offscreen allowed", {.kestrelUi = "qt", .qtPlatform = "offscreen"}, "offscreen"},
        {"qt asked for: a dead X still refused", {.kestrelUi = "qt", .qtPlatform = "xcb"}, std::nullopt},
        {"qt asked for without any display", {.kestrelUi = "qt"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it; the name
        // tells which row failed.
        EXPECT_EQ(qtPlatformFor(c.settings, fakeProbes()), c.platform) << c.name;
    }
}

TEST(QtPlatformChoiceTest, AUnixSocketAnswersOnlyWhileSomeoneListens) {
    // The process id keeps test runs that go on at the same time from meeting on one path.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kestrel-wayland-" + std::to_string(::getpid()));
    EXPECT_FALSE(unixSocketAnswers(path.string())) << "no socket";
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() adds no terminating zero. The address starts zeroed and the last byte is left alone,
    // so the path stays terminated.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    EXPECT_TRUE(unixSocketAnswers(path.string()));
    ::close(listener);
    // Closing the listener does not delete the socket's file, so here the path exists but a
    // connection is refused. The file must then be removed by hand.
    EXPECT_FALSE(unixSocketAnswers(path.string())) << "a socket file left behind";
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace kestrel::ui
