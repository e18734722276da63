// Switches that make a path answer with a fault, for tests: HTTP 404, HTTP 500 with
// a SOAP fault, a text/html page, a slow answer, or a dropped connection.
// Shared by the server's threads; changed at start (--falha) or at run time.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gnre_service.h"

namespace gnre_sim {

enum class FaultMode { NotFound, ServerFault, Html, Slow, Drop };

// "404", "500", "html", "lento", "derrubar".
std::optional<FaultMode> parseFaultMode(std::string_view text);
std::string_view nameOf(FaultMode mode);

struct FaultSetting {
    std::string path;
    FaultMode mode;
};

// "CAMINHO=modo", where CAMINHO is a path ("/gnreWS/services/GnreConfigUF") or a
// service name ("GnreConfigUF"). Nothing when either half is not understood.
std::optional<FaultSetting> parseFaultSetting(std::string_view text);

class FaultSwitches {
public:
    void set(const FaultSetting& setting);
    void clearAll();
    std::optional<FaultMode> lookup(std::string_view path) const;
    std::vector<FaultSetting> list() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, FaultMode, std::less<>> modes_;
};

// The answer of the 404, 500 and html switches; nothing for the slow and drop
// switches, which act on the connection instead.
std::optional<HttpAnswer> switchedAnswer(FaultMode mode, std::string_view path);

}  // namespace gnre_sim
