#include "settings/library_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kestrel {
namespace {

void readText(const char* name, std::string& value) {
    const char* setting = std::getenv(name);
    if (setting && *setting) {
        value = setting;
    }
}

// A positive whole number; anything else (absent, zero, negative, not a number) gives nothing.
std::optional<long> readPositive(const char* name) {
    const char* setting = std::getenv(name);
    if (!setting) {
        return std::nullopt;
    }
    long number = 0;
    const char* end = setting + std::strlen(setting);
    auto [stop, error] = std::from_chars(setting, end, number);
    if (error == std::errc() && stop == end && number > 0) {
        return number;
    }
    return std::nullopt;
}

void readSeconds(const char* name, std::chrono::seconds& value) {
    if (auto seconds = readPositive(name)) {
        value = std::chrono::seconds(*seconds);
    }
}

// Megabytes (MiB) up to 4095, so the byte count fits any size_t.
void readMegabytes(const char* name, std::size_t& bytes) {
    if (auto megabytes = readPositive(name); megabytes && *megabytes < 4096) {
        bytes = static_cast<std::size_t>(*megabytes) << 20;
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
    readSeconds("KESTREL32_TOTAL_TIMEOUT", settings.totalTimeout);
    readMegabytes("KESTREL32_MAX_RESPONSE_MB", settings.maxResponseBytes);
    readText("KESTREL32_CA_FILE", settings.extraCaFile);
    return settings;
}

}  // namespace kestrel
