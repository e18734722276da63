// Which Qt platform the library's windows may use, if any. A window is shown only where someone
// can answer it: Qt's X11 and Wayland platforms abort the whole host when their display does not
// answer, and a modal window on an invisible platform (offscreen, minimal) waits for ever. So:
//   - KESTREL32_UI=headless: no platform;
//   - the candidates are QT_QPA_PLATFORM's list ("xcb", "wayland;xcb", ...) when it is set, and
//     otherwise X11 then Wayland;
//   - "xcb" is taken when the X server of DISPLAY answers, "wayland..." when the Wayland socket
//     (WAYLAND_DISPLAY, default "wayland-0", under XDG_RUNTIME_DIR) accepts a connection;
//   - any other platform (offscreen, minimal, vnc, eglfs ...) only with KESTREL32_UI=qt: tests
//     that answer the windows themselves ask for it.
// The platform found is handed to Qt explicitly, so Qt never tries one that was not checked.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::ui {

struct DisplaySettings {
    std::string kestrelUi;       // KESTREL32_UI
    std::string qtPlatform;      // QT_QPA_PLATFORM
    std::string display;         // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string runtimeDir;      // XDG_RUNTIME_DIR

    static DisplaySettings fromEnvironment();
};

struct DisplayProbes {
    std::function<bool(std::string_view display)> xAnswers;
    std::function<bool(const std::string& socketPath)> waylandAnswers;

    static DisplayProbes real();
};

// The platform name to give Qt ("xcb", "wayland", "offscreen" ...), or nothing: stay headless.
std::optional<std::string> qtPlatformFor(const DisplaySettings& settings, const DisplayProbes& probes);

// True when a Unix socket at path accepts a connection.
bool unixSocketAnswers(const std::string& path);

}  // namespace kestrel::ui
