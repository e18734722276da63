#include "library_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace kestrel {
namespace {

void readText(const char* name, std::string& value) {
    const char* setting = std::getenv(name);
    // A variable set to an empty text counts as absent.
    if (setting && *setting) {
        value = setting;
    }
}

// A positive whole number of seconds; anything else keeps the default.
void readSeconds(const char* name, std::chrono::seconds& value) {
    const char* setting = std::getenv(name);
    if (!setting) {
        return;
    }
    long seconds = 0;
    const char* end = setting + std::strlen(setting);
    auto [stop, error] = std::from_chars(setting, end, seconds);
    if (error == std::errc() && stop == end && seconds > 0) {
        value = std::chrono::seconds(seconds);
    }
}

}  // namespace

GnreHosts gnreHostsFromSettings() {
    GnreHosts hosts;
    readText("KESTREL32_HOST_PORTAL", hosts.portal);
    readText("KESTREL32_HOST_PRODUCAO", hosts.producao);
    readText("KESTREL32_HOST_HOMOLOGACAO", hosts.homologacao);
    return hosts;
}

TransportSettings transportSettingsFromSettings() {
    TransportSettings settings;
    readSeconds("KESTREL32_CONNECT_TIMEOUT", settings.connectTimeout);
    readSeconds("KESTREL32_RECEIVE_TIMEOUT", settings.receiveTimeout);
    readText("KESTREL32_CA_FILE", settings.extraCaFile);
    return settings;
}

}  // namespace kestrel
