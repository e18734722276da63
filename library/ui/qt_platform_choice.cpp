/*
 * Decides whether a window can be shown and on which Qt platform. qtPlatformFor tries the
 * candidates in order and returns the first that answers, or nothing. Settings and probes are
 * passed in, so the choice itself reads no environment and opens no connection; fromEnvironment
 * and real supply the live ones.
 */
#include "ui/qt_platform_choice.h"

#include <cstdlib>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "ui/x_display_probe.h"

namespace kestrel::ui {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::vector<std::string> candidates(const DisplaySettings& settings) {
    if (settings.qtPlatform.empty()) {
        return {"xcb", "wayland"};
    }
    // "xcb;;wayland" gives two names, as empty entries are dropped. A lone ";" gives none, and the
    // default pair is not used in its place.
    std::vector<std::string> names;
    std::string_view list = settings.qtPlatform;
    while (!list.empty()) {
        std::size_t end = list.find(';');
        std::string_view name = list.substr(0, end);
        if (!name.empty()) {
            names.emplace_back(name);
        }
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
    return names;
}

// "wayland-egl:option" names the platform "wayland-egl".
std::string_view platformName(std::string_view candidate) {
    return candidate.substr(0, candidate.find(':'));
}

std::string waylandSocketPath(const DisplaySettings& settings) {
    // With both variables unset the result is empty, which answers takes as no. With a runtime
    // directory of /run/user/1000 and no display name it is /run/user/1000/wayland-0.
    std::string name = settings.waylandDisplay.empty() ? "wayland-0" : settings.waylandDisplay;
    if (name.front() == '/') {
        return name;
    }
    return settings.runtimeDir.empty() ? std::string() : settings.runtimeDir + "/" + name;
}

bool answers(std::string_view name, const DisplaySettings& settings, const DisplayProbes& probes) {
    if (name == "xcb") {
        return !settings.display.empty() && probes.xAnswers(settings.display);
    }
    if (name.substr(0, 7) == "wayland") {
        std::string path = waylandSocketPath(settings);
        return !path.empty() && probes.waylandAnswers(path);
    }
    return settings.kestrelUi == "qt";  // a platform nobody can be asked about: only on request
}

}  // namespace

DisplaySettings DisplaySettings::fromEnvironment() {
    return {variable("KESTREL32_UI"), variable("QT_QPA_PLATFORM"), variable("DISPLAY"),
            variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR")};
}

DisplayProbes DisplayProbes::real() {
    return {xDisplayReachable, unixSocketAnswers};
}

std::optional<std::string> qtPlatformFor(const DisplaySettings& settings, const DisplayProbes& probes) {
    if (settings.kestrelUi == "headless") {
        return std::nullopt;
    }
    for (const std::string& candidate : candidates(settings)) {
        if (answers(platformName(candidate), settings, probes)) {
            // Returned whole: "wayland:option" is probed as "wayland" but keeps its option for Qt.
            return candidate;
        }
    }
    return std::nullopt;
}

bool unixSocketAnswers(const std::string& path) {
    sockaddr_un address{};
    // The >= leaves one byte free. path.copy writes no terminator, so the zero that ends the path
    // comes from the cleared address.
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return false;
    }
    // A socket file left behind by a server that has ended refuses the connection, so finding the
    // file would not be enough.
    bool connected = ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return connected;
}

}  // namespace kestrel::ui
