// One line per request for the simulator's console log.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace gnre_sim {

struct RequestLogEntry {
    std::chrono::system_clock::time_point when;
    std::string_view remoteAddress;
    std::string_view method;
    std::string_view path;
    int status = 0;
    std::string_view summary;
    std::chrono::milliseconds duration{0};
};

// "2024-05-02 10:11:12 127.0.0.1 POST /gnreWS/services/GnreConfigUF 200 GnreConfigUF 450 UF BA (3 ms)".
// Control characters from the request are shown as '?', so a request can never
// split or forge log lines.
std::string formatRequestLine(const RequestLogEntry& entry);

}  // namespace gnre_sim
