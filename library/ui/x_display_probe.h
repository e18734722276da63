// Whether the X server that DISPLAY names answers. Qt's X11 platform aborts the whole process
// when it cannot reach its display, and a host program (an ERP server with a stale DISPLAY,
// say) must not die for a certificate dialog: the library asks first and stays headless.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::ui {

// Where an X display listens: a local socket for ":N" and "unix:N", TCP port 6000 + N otherwise.
struct XDisplayAddress {
    std::string host;  // empty for the local socket
    int display = 0;
};

// Reads "[host]:N[.screen]"; nullopt when the text is no display name.
std::optional<XDisplayAddress> parseXDisplay(std::string_view display);

// True when a connection to the display can be opened. Only local displays (the socket, or TCP
// on localhost/127.0.0.1) are checked; a display on another host is taken as reachable.
bool xDisplayReachable(std::string_view display);

}  // namespace kestrel::ui
