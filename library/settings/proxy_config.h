// proxy_config.res: the optional proxy of the host program, in the host program's folder.
// Line 1: the proxy ("host:port"); line 2: user name; line 3: password. Further lines are ignored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

inline constexpr const char* kProxyConfigFileName = "proxy_config.res";

struct ProxyConfig {
    std::string proxy;  // exactly as in the file, blanks included
    std::string userName;
    std::string password;  // a secret: never logged, never part of a message
};

// The file's text is usable when it has at least three lines (CR LF, CR or LF end a line; a
// final line break adds no line) and line 1 is not empty once blanks and control characters
// around it are removed. The values are then taken as they stand; a UTF-8 byte-order mark at the
// start (a Windows editor's) is no part of line 1.
std::optional<ProxyConfig> parseProxyConfig(std::string_view text);

// Reads proxy_config.res from the folder; a missing, unreadable or unusable file gives nothing.
// A name that is not a regular file (a FIFO, a device, a folder) or a file beyond 64 KB is never
// read: it gives nothing too, with a warning on standard error the first time.
std::optional<ProxyConfig> fncLeProxyConfig(const std::filesystem::path& hostProgramFolder);

}  // namespace kestrel
