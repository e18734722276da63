/*
 * Turns a WinHTTP error code into one line for the host: a fixed sentence chosen by the code, then
 * the system's message and the number in parentheses. The sentence comes from a switch and the
 * message from FormatMessageW, converted to UTF-8. The number is always written, so codes that
 * share a sentence can still be told apart.
 */
#include "transport/winhttp_failure_text.h"

#include <winhttp.h>

#include <string_view>

#include "transport/connection_failure_reasons.h"

namespace kestrel {

namespace {

std::string_view reason(DWORD error) {
    switch (error) {
        case ERROR_WINHTTP_NAME_NOT_RESOLVED:
            return failure_reason::kNameNotResolved;
        case ERROR_WINHTTP_CANNOT_CONNECT:
            return failure_reason::kCannotConnect;
        case ERROR_WINHTTP_TIMEOUT:
            return failure_reason::kTimedOut;
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
            return "O nome do certificado do servidor não corresponde ao endereço";
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
            return "A data do certificado do servidor é inválida ou expirou";
        case ERROR_WINHTTP_SECURE_INVALID_CA:
            return "A autoridade de certificação do servidor é inválida ou desconhecida";
        // These TLS failures share one general sentence; the three certificate faults above are
        // specific enough to have their own.
        case ERROR_WINHTTP_SECURE_FAILURE:
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
        case ERROR_WINHTTP_SECURE_INVALID_CERT:
        case ERROR_WINHTTP_SECURE_CERT_REVOKED:
        case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
        case ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED:
            return failure_reason::kSecureChannel;
        case ERROR_WINHTTP_CONNECTION_ERROR:
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
            return failure_reason::kClosedAbnormally;
        default:
            return failure_reason::kOther;
    }
}

// The system's text for the error (WinHTTP keeps its texts in winhttp.dll), in UTF-8.
std::string systemText(DWORD error) {
    // FormatMessageW allocates the buffer itself and stores its address here, hence the cast below
    // and the LocalFree at the end. When no message is found, length is 0 and the pointer stays
    // null, which LocalFree accepts.
    wchar_t* text = nullptr;
    // Inserts are ignored because no arguments are passed: a placeholder such as %1 stays in the
    // text as it is.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  GetModuleHandleW(L"winhttp.dll"), error, 0,
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string utf8;
    // System messages usually end in a line break, which would split the host's one-line message.
    while (length > 0 &&
           (text[length - 1] == L'\r' || text[length - 1] == L'\n' || text[length - 1] == L' ')) {
        --length;
    }
    if (length > 0) {
        // With an explicit length no terminator is counted, so size is exactly the UTF-8 length.
        int size =
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        utf8.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr, nullptr);
    }
    LocalFree(text);
    return utf8;
}

}  // namespace

std::string winHttpFailureText(DWORD error) {
    std::string detail = systemText(error);
    std::string code = "WinHTTP " + std::to_string(error);
    std::string text(reason(error));
    // A timeout, code 12002, ends in "(<system text>; WinHTTP 12002)", or in "(WinHTTP 12002)"
    // when the system has no text for it.
    return text.append(" (").append(detail.empty() ? code : detail + "; " + code).append(")");
}

}  // namespace kestrel
