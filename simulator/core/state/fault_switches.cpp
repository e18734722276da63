/*
 * Keeps a table of paths that are to answer with a fault, and builds the answers for the faults
 * that have one. Text such as "GnreConfigUF=404" becomes a FaultSetting through parseFaultSetting,
 * and set() then stores its mode under the path. lookup() finds it again by exact path, and
 * switchedAnswer turns the mode into an HTTP answer. The table is guarded by a mutex in each
 * method.
 */
#include "state/fault_switches.h"

#include <array>
#include <utility>

namespace gnre_sim {
namespace {

// The one list behind both parseFaultMode and nameOf, so the two directions agree. A mode without
// a row here cannot be parsed and is named "?".
constexpr std::array<std::pair<std::string_view, FaultMode>, 5> kModes{{
    {"404", FaultMode::NotFound},
    {"500", FaultMode::ServerFault},
    {"html", FaultMode::Html},
    {"lento", FaultMode::Slow},
    {"derrubar", FaultMode::Drop},
}};

}  // namespace

std::optional<FaultMode> parseFaultMode(std::string_view text) {
    for (const auto& [name, mode] : kModes) {
        if (name == text) {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view nameOf(FaultMode mode) {
    for (const auto& [name, candidate] : kModes) {
        if (candidate == mode) {
            return name;
        }
    }
    return "?";
}

std::optional<FaultSetting> parseFaultSetting(std::string_view text) {
    // The last '=' splits the text, because no mode name contains one while a path may: "/a=b=500"
    // gives the path "/a=b" and the mode "500".
    const auto equals = text.rfind('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    const auto target = text.substr(0, equals);
    const auto mode = parseFaultMode(text.substr(equals + 1));
    if (!mode || target.empty()) {
        return std::nullopt;
    }
    // A path is taken as written, without checking that a service answers there. A service name
    // must be known and is turned into its path, so both spellings end under the same key.
    if (target.starts_with('/')) {
        return FaultSetting{std::string(target), *mode};
    }
    const auto service = serviceForName(target);
    if (!service) {
        return std::nullopt;
    }
    return FaultSetting{servicePath(*service), *mode};
}

void FaultSwitches::set(const FaultSetting& setting) {
    std::lock_guard lock(mutex_);
    // Setting a path again replaces its earlier mode.
    modes_[setting.path] = setting.mode;
}

void FaultSwitches::clearAll() {
    std::lock_guard lock(mutex_);
    modes_.clear();
}

std::optional<FaultMode> FaultSwitches::lookup(std::string_view path) const {
    std::lock_guard lock(mutex_);
    // The map's std::less<> comparator lets a string_view be looked up without building a string.
    const auto found = modes_.find(path);
    if (found == modes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<FaultSetting> FaultSwitches::list() const {
    std::lock_guard lock(mutex_);
    std::vector<FaultSetting> settings;
    for (const auto& [path, mode] : modes_) {
        settings.push_back({path, mode});
    }
    return settings;
}

std::optional<HttpAnswer> switchedAnswer(FaultMode mode, std::string_view path) {
    HttpAnswer answer;
    switch (mode) {
        case FaultMode::NotFound:
            answer = notFoundAnswer(path);
            break;
        case FaultMode::ServerFault:
            answer = faultAnswer("soapenv:Server.userException",
                                 "java.rmi.RemoteException: simulated server failure (gnre-sim)");
            break;
        case FaultMode::Html:
            // Exactly "text/html", without parameters: the form a portal error page comes in.
            answer = {200, "text/html",
                      "<html><body><h1>Portal GNRE</h1><p>Sistema temporariamente "
                      "indispon&#237;vel.</p></body></html>",
                      ""};
            break;
        case FaultMode::Slow:
        case FaultMode::Drop:
            return std::nullopt;
    }
    // Set after the switch, so the summary names the switched fault whatever summary the answer
    // came with.
    answer.summary = "falha " + std::string(nameOf(mode)) + " ligada";
    return answer;
}

}  // namespace gnre_sim
