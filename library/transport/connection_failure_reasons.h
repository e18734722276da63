// The reasons for a failed connection that both transports (curl and WinHTTP) give alike, so that
// the same failure reads the same on Linux and on Windows.
#pragma once

#include <string_view>

namespace kestrel::failure_reason {

inline constexpr std::string_view kNameNotResolved =
    "O nome ou o endereço do servidor não pôde ser resolvido";
inline constexpr std::string_view kCannotConnect = "Não foi possível estabelecer conexão com o servidor";
inline constexpr std::string_view kTimedOut = "A operação excedeu o tempo limite";
inline constexpr std::string_view kSecureChannel = "Ocorreu um erro de segurança no canal seguro";
inline constexpr std::string_view kClosedAbnormally =
    "A conexão com o servidor foi encerrada de forma anormal";
inline constexpr std::string_view kOther = "Falha na comunicação com o servidor";

}  // namespace kestrel::failure_reason
