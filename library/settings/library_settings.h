// The library's settings, read from the environment at each call:
//   KESTREL32_HOST_PORTAL, KESTREL32_HOST_PRODUCAO, KESTREL32_HOST_HOMOLOGACAO  GNRE hosts ("host[:port]")
//   KESTREL32_CONNECT_TIMEOUT   seconds to connect, the proxy and the TLS handshake included (default 60)
//   KESTREL32_RECEIVE_TIMEOUT   seconds without a byte sent or received, once connected, before giving up
//                               (default 30); an answer still arriving is never cut by it
//   KESTREL32_TOTAL_TIMEOUT     seconds for the whole exchange, however the bytes trickle (default 300)
//   KESTREL32_MAX_RESPONSE_MB   largest answer taken, in MiB (default 64); a larger one fails the call
//   KESTREL32_CA_FILE           PEM file of CA certificates trusted besides the system's
//   KESTREL32_LOG               file that receives a record of every exchange (call_trace.h)
//   KESTREL32_CODEPAGE, KESTREL32_APP_DIR: see ansi_code_page.h and host_program_folder.h
//   KESTREL32_PKCS11_MODULES    token modules besides p11-kit's (certificates/token_modules.h)
//   KESTREL32_TOKEN_PIN         a token's PIN for the headless interface (ui/headless_user_interface.h)
#pragma once

#include "exchange/endpoints.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace kestrel {

struct TransportSettings {
    std::chrono::seconds connectTimeout{60};
    std::chrono::seconds receiveTimeout{30};
    std::chrono::seconds totalTimeout{300};
    std::size_t maxResponseBytes = std::size_t{64} << 20;
    std::string extraCaFile;  // empty: the system's CAs only
};

GnreHosts gnreHostsFromSettings();
TransportSettings transportSettingsFromSettings();

}  // namespace kestrel
