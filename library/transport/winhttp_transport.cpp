/*
 * Posts one SOAP request through WinHTTP and returns the response body, or throws. post() splits
 * the URL, picks the proxy route, opens session, connection and request in that order, sets the
 * options and lets the caller's hook edit the headers. A send loop then repeats for a resend or a
 * proxy challenge, after which status, body, length and content type are examined in turn. The
 * helpers work on the bare request handle and report through one Failures object. Only the
 * settings outlast a call.
 */
#include "transport/winhttp_transport.h"

#include <windows.h>

#include <winhttp.h>

#include <charconv>
#include <memory>
#include <optional>

#include "transport/server_chain_check.h"
#include "transport/transport_rules.h"
#include "transport/winhttp_failure_text.h"
#include "transport/winhttp_outgoing_request.h"

#ifndef KESTREL32_VERSION
// Has to be a string literal, because post() joins it to "kestrel32/" at compile time; without a
// build setting the user agent is "kestrel32/0".
#define KESTREL32_VERSION "0"
#endif

namespace kestrel {
namespace {

// The largest piece offered to WinHttpWriteData: a body of 150000 bytes goes as 65536, 65536 and
// 18928 when each write takes its whole piece.
constexpr DWORD kChunk = 64 * 1024;
constexpr int kSendAttempts = 3;  // WinHTTP may ask for the request again (ERROR_WINHTTP_RESEND_REQUEST)

// Two passes: the first, without a buffer, gives the length and the second fills it. Empty text is
// answered first because the API refuses a length of zero.
std::wstring wide(std::string_view text, UINT codePage = CP_UTF8) {
    if (text.empty()) {
        return {};
    }
    int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), length);
    return result;
}

// The reverse of wide(), with the same two passes. The two null arguments at the end are required:
// WideCharToMultiByte takes no substitute character for UTF-8.
std::string utf8(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                        nullptr, nullptr);
    return result;
}

// unique_ptr skips the closer for null, so a failed open needs no special case.
struct HandleCloser {
    void operator()(void* handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Everything that fails on the road: "<reason> - URL:<url> - SOAPAction:<action>".
class Failures {
public:
    // Holds a reference only, so the request must outlive this object.
    explicit Failures(const PostRequest& request) : request_(request) {}

    [[noreturn]] void withReason(const std::string& reason) const { throw roadFailure(request_, reason); }
    [[noreturn]] void withError(DWORD error) const { withReason(winHttpFailureText(error)); }
    // Call it straight after the failed call: another system call in between may replace the error
    // code.
    [[noreturn]] void withLastError() const { withError(GetLastError()); }

private:
    const PostRequest& request_;
};

// The parts of the URL in the form WinHttpConnect and WinHttpOpenRequest want them; secure also
// decides whether certificate options and the chain check apply.
struct Target {
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring path;  // with the query, when there is one
    bool secure = false;
};

Target targetOf(const std::wstring& url, const Failures& fail) {
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // A length of -1 with a null pointer asks for pointers into url instead of copies. Those parts
    // are not terminated, so each is copied below with its length.
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
        fail.withLastError();
    }
    Target target;
    target.host.assign(parts.lpszHostName, parts.dwHostNameLength);
    target.port = parts.nPort;
    target.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    target.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // A URL that ends after the host has no path, and the request line needs at least "/". One
    // that ends in ":8443/ws?wsdl" gives port 8443 and path "/ws?wsdl".
    if (target.path.empty()) {
        target.path = L"/";
    }
    return target;
}

// How the session reaches the server: the proxy of proxy_config.res, or the user's system
// settings (a fixed proxy, or automatic detection and a configuration script, which are asked
// per request).
struct ProxyRoute {
    DWORD access = WINHTTP_ACCESS_TYPE_NO_PROXY;
    std::wstring name;
    std::wstring bypass;
    // Can be true next to a named proxy: the named one then belongs to the session, and an
    // automatic answer replaces it for the request.
    bool automatic = false;
    bool autoDetect = false;
    std::wstring autoConfigUrl;
};

ProxyRoute systemProxyRoute() {
    ProxyRoute route;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG settings{};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&settings)) {
        route.access = WINHTTP_ACCESS_TYPE_DEFAULT_PROXY;  // the machine's WinHTTP settings
        return route;
    }
    if (settings.lpszProxy != nullptr) {
        route.access = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
        route.name = settings.lpszProxy;
        route.bypass = settings.lpszProxyBypass != nullptr ? settings.lpszProxyBypass : L"";
    }
    route.autoDetect = settings.fAutoDetect != FALSE;
    if (settings.lpszAutoConfigUrl != nullptr) {
        route.autoConfigUrl = settings.lpszAutoConfigUrl;
    }
    route.automatic = route.autoDetect || !route.autoConfigUrl.empty();
    // The strings belong to the caller and are released with GlobalFree, which must wait until the
    // route holds its own copies.
    for (wchar_t* text : {settings.lpszProxy, settings.lpszProxyBypass, settings.lpszAutoConfigUrl}) {
        if (text != nullptr) {
            GlobalFree(text);
        }
    }
    return route;
}

// A proxy in the request wins outright: the system settings are not read, there is no bypass list,
// and automatic stays false, so no lookup follows.
ProxyRoute routeFor(const PostRequest& request) {
    if (!request.proxy) {
        return systemProxyRoute();
    }
    ProxyRoute route;
    route.access = WINHTTP_ACCESS_TYPE_NAMED_PROXY;
    route.name = wide(proxyAddress(request.proxy->proxy), CP_ACP);  // the file is in the ANSI code page
    return route;
}

// Automatic detection or a configuration script: the proxy for this URL, when they name one.
void applyAutomaticProxy(HINTERNET session, HINTERNET request, const ProxyRoute& route,
                         const std::wstring& url) {
    WINHTTP_AUTOPROXY_OPTIONS options{};
    if (route.autoDetect) {
        options.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    if (!route.autoConfigUrl.empty()) {
        options.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = route.autoConfigUrl.c_str();
    }
    // Concerns fetching the configuration script: if its server asks for a logon, the user's
    // Windows credentials may answer.
    options.fAutoLogonIfChallenged = TRUE;
    WINHTTP_PROXY_INFO found{};
    // A lookup that finds nothing is no failure: the request keeps the session's route. The answer
    // goes on the request, not the session, because it holds for this URL.
    if (WinHttpGetProxyForUrl(session, url.c_str(), &options, &found)) {
        WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &found, sizeof found);
    }
    for (wchar_t* text : {found.lpszProxy, found.lpszProxyBypass}) {
        if (text != nullptr) {
            GlobalFree(text);
        }
    }
}

// Must run after the before-post hook, since it takes the headers as the hook left them. Every
// header ends in CRLF, the separator WinHttpAddRequestHeaders expects.
std::wstring headerText(const WinHttpOutgoingRequest& outgoing) {
    std::string text;
    for (const auto& [name, value] : outgoing.headers()) {
        text.append(name).append(": ").append(value).append("\r\n");
    }
    return wide(text);  // headers travel as UTF-8
}

// The first call is meant to fail: "insufficient buffer" says the header exists and gives its size
// in bytes, and another error gives nullopt. For "OK" it reports 6 bytes with the terminator, so
// the buffer gets 4 characters; the second call reports 4 bytes, and the text is cut to 2.
std::optional<std::wstring> queryText(HINTERNET request, DWORD info) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size, WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return std::nullopt;
    }
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, info, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    text.resize(size / sizeof(wchar_t));
    return text;
}

// Gives 0 when the code cannot be read, which the send loop does not take for a proxy challenge.
DWORD statusOf(HINTERNET request) {
    DWORD status = 0;
    DWORD size = sizeof status;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    return status;
}

// The strongest scheme the proxy offers, with the user and password of proxy_config.res.
bool answerProxyChallenge(HINTERNET request, const ProxyConfig& proxy) {
    DWORD supported = 0, first = 0, target = 0;
    if (!WinHttpQueryAuthSchemes(request, &supported, &first, &target)) {
        return false;
    }
    // The order is the preference and the first match is final: a proxy offering NTLM and Basic
    // gets NTLM, and Basic is not tried if setting the credentials fails.
    for (DWORD scheme : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM, WINHTTP_AUTH_SCHEME_DIGEST,
                         WINHTTP_AUTH_SCHEME_BASIC}) {
        if ((supported & scheme) != 0) {
            std::wstring user = wide(proxy.userName, CP_ACP);
            std::wstring password = wide(proxy.password, CP_ACP);
            bool set = WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, scheme, user.c_str(),
                                             password.c_str(), nullptr) != FALSE;
            // Clears this converted copy whether or not WinHTTP accepted the credentials; the one
            // in proxy stays as it was.
            SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
            return set;
        }
    }
    return false;
}

// Takes the place of the issuer check that post() switches off when extra authorities are set. It
// needs the handshake done, so it runs after WinHttpSendRequest, and before sendBody so that a
// refused server gets no body. Failing to obtain the certificate counts as refusal.
void checkServerChain(HINTERNET request, const ExtraAuthorities& authorities, const Failures& fail) {
    PCCERT_CONTEXT server = nullptr;
    DWORD size = sizeof server;
    bool trusted = WinHttpQueryOption(request, WINHTTP_OPTION_SERVER_CERT_CONTEXT, &server, &size) &&
                   server != nullptr && authorities.trust(server);
    // The option hands over a reference that the caller must release, and it has to happen here
    // because fail does not return.
    if (server != nullptr) {
        CertFreeCertificateContext(server);
    }
    if (!trusted) {
        fail.withReason(winHttpFailureText(ERROR_WINHTTP_SECURE_INVALID_CA));
    }
}

void sendBody(HINTERNET request, const std::string& body, const Failures& fail) {
    for (std::size_t sent = 0; sent < body.size();) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(kChunk, body.size() - sent));
        DWORD written = 0;
        if (!WinHttpWriteData(request, body.data() + sent, chunk, &written)) {
            fail.withLastError();
        }
        // Moves on by what was taken, which may be less than the piece offered.
        sent += written;
    }
}

std::string readBody(HINTERNET request, const Failures& fail) {
    std::string body;
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request, &available)) {
            fail.withLastError();
        }
        if (available == 0) {
            return body;
        }
        const std::size_t before = body.size();
        // The available count is only what can be read now, so the body grows piece by piece and
        // is then cut to what arrived: with 1000 bytes held, 8192 available and 5000 read, it goes
        // to 9192 and back to 6000.
        body.resize(before + available);
        DWORD read = 0;
        if (!WinHttpReadData(request, body.data() + before, available, &read)) {
            fail.withLastError();
        }
        body.resize(before + read);
        if (read == 0) {
            return body;
        }
    }
}

// A body shorter than its Content-Length means the connection dropped: some WinHTTP versions end
// such a read without an error.
void checkLength(HINTERNET request, const std::string& body, const Failures& fail) {
    std::optional<std::wstring> declared = queryText(request, WINHTTP_QUERY_CONTENT_LENGTH);
    // A response without the header, such as a chunked one, has nothing to compare with.
    if (!declared) {
        return;
    }
    std::string digits = utf8(*declared);
    unsigned long long expected = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), expected);
    // Only a value that is a number from end to end is compared; other text or an overflowing
    // number is ignored. "1200" with 800 bytes received fails.
    if (error == std::errc() && end == digits.data() + digits.size() && expected != body.size()) {
        fail.withReason(winHttpFailureText(ERROR_WINHTTP_CONNECTION_ERROR).append(" (recebidos ") +
                        std::to_string(body.size()) + " de " + digits + " bytes)");
    }
}

}  // namespace

WinHttpTransport::WinHttpTransport(TransportSettings settings) : settings_(std::move(settings)) {}

std::string WinHttpTransport::post(const PostRequest& request) {
    checkScheme(request.url);
    const Failures fail(request);
    std::unique_ptr<ExtraAuthorities> authorities;
    // Loaded before a connection is opened, so an unreadable file ends the call without network
    // traffic, in the same form as the other failures.
    if (!settings_.extraCaFile.empty()) {
        try {
            authorities = std::make_unique<ExtraAuthorities>(settings_.extraCaFile);
        } catch (const std::exception&) {
            fail.withReason("Não foi possível ler os certificados de KESTREL32_CA_FILE (" +
                            settings_.extraCaFile + ")");
        }
    }
    const std::wstring url = wide(request.url);
    const Target target = targetOf(url, fail);
    const ProxyRoute route = routeFor(request);

    // The final 0 opens a synchronous session: the calls below block, and their errors come from
    // GetLastError. The three handles are closed in reverse order of declaration, request first.
    Handle session(WinHttpOpen(wide("kestrel32/" KESTREL32_VERSION).c_str(), route.access,
                               route.name.empty() ? WINHTTP_NO_PROXY_NAME : route.name.c_str(),
                               route.bypass.empty() ? WINHTTP_NO_PROXY_BYPASS : route.bypass.c_str(), 0));
    if (!session) {
        fail.withLastError();
    }
    // TLS 1.2 and 1.3 only (the suites are the system's policy). A system that does not know
    // TLS 1.3 refuses the pair: then TLS 1.2 alone.
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
        protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
    const int connectMs = static_cast<int>(settings_.connectTimeout.count() * 1000);
    const int receiveMs = static_cast<int>(settings_.receiveTimeout.count() * 1000);
    // The order is resolve, connect, send, receive, in milliseconds: a connect setting of 30
    // seconds gives 30000 for each of the first two.
    WinHttpSetTimeouts(session.get(), connectMs, connectMs, receiveMs, receiveMs);
    Handle connection(WinHttpConnect(session.get(), target.host.c_str(), target.port, 0));
    if (!connection) {
        fail.withLastError();
    }
    Handle handle(WinHttpOpenRequest(connection.get(), L"POST", target.path.c_str(), nullptr,
                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     target.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!handle) {
        fail.withLastError();
    }
    HINTERNET h = handle.get();
    DWORD receiveTimeout = static_cast<DWORD>(receiveMs);
    // Waiting for the response headers has a limit of its own with its own default, so it is set
    // to the receive timeout as well.
    WinHttpSetOption(h, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &receiveTimeout, sizeof receiveTimeout);
    // A redirect is an answer of 300 or above. No connection outlives the call: some WinHTTP
    // versions (wine's) pool connections beyond their session, and a pooled connection would
    // carry the certificate of an earlier call.
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_KEEP_ALIVE;
    WinHttpSetOption(h, WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    DWORD securityFlags = 0;
    // Waives only the dates and the host name; an unknown issuer is still refused unless extra
    // authorities are set, and those are checked later.
    if (request.ignoreInvalidCertificates) {
        securityFlags |= SECURITY_FLAG_IGNORE_CERT_DATE_INVALID | SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
    }
    if (authorities) {
        securityFlags |=
            SECURITY_FLAG_IGNORE_UNKNOWN_CA;  // checked against the file before the body goes out
    }
    if (target.secure && securityFlags != 0) {
        WinHttpSetOption(h, WINHTTP_OPTION_SECURITY_FLAGS, &securityFlags, sizeof securityFlags);
    }
    if (route.automatic) {
        applyAutomaticProxy(session.get(), h, route, url);
    }

    WinHttpOutgoingRequest outgoing(h, {{"Content-Type", "text/xml; charset=\"utf-8\""},
                                        {"SOAPAction", "\"" + request.soapAction + "\""}});
    if (request.beforePost) {
        // The hook gets an object on this stack frame, so it must not keep the reference. If it
        // throws, the handles close and nothing has been sent.
        request.beforePost(outgoing);  // headers in place, no byte of the body sent yet
    }
    if (!outgoing.certificateAttached()) {
        // Without a certificate the handshake goes on without one, and the server decides.
        WinHttpSetOption(h, WINHTTP_OPTION_CLIENT_CERT_CONTEXT, WINHTTP_NO_CLIENT_CERT_CONTEXT, 0);
    }
    const std::wstring headers = headerText(outgoing);
    // The length -1 means the text is null-terminated. Add with replace overwrites a header of the
    // same name and adds it otherwise.
    if (!WinHttpAddRequestHeaders(h, headers.c_str(), static_cast<DWORD>(-1L),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        fail.withLastError();
    }

    bool challengeAnswered = false;
    // Resends and the proxy answer share the one count: after two resends the third send is the
    // last, and a 407 to it goes on to the status check.
    for (int attempt = 1;; ++attempt) {
        // Only announces the body's length; sendBody must then deliver exactly that many bytes.
        if (!WinHttpSendRequest(h, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0,
                                static_cast<DWORD>(request.body.size()), 0)) {
            DWORD error = GetLastError();
            if (error == ERROR_WINHTTP_RESEND_REQUEST && attempt < kSendAttempts) {
                continue;
            }
            fail.withError(error);
        }
        if (authorities && target.secure) {
            checkServerChain(h, *authorities, fail);
        }
        sendBody(h, request.body, fail);
        if (!WinHttpReceiveResponse(h, nullptr)) {
            DWORD error = GetLastError();
            if (error == ERROR_WINHTTP_RESEND_REQUEST && attempt < kSendAttempts) {
                continue;
            }
            fail.withError(error);
        }
        // answerProxyChallenge stands last because it changes the request. The flag allows one
        // answer, so wrong credentials lead to the status check instead of another round.
        if (statusOf(h) == HTTP_STATUS_PROXY_AUTH_REQ && request.proxy && !challengeAnswered &&
            attempt < kSendAttempts && answerProxyChallenge(h, *request.proxy)) {
            challengeAnswered = true;
            continue;
        }
        break;
    }

    const DWORD status = statusOf(h);
    // Told before the body is read, so it learns the status even when reading fails; a 407
    // answered in the loop is not reported.
    if (request.statusObserver) {
        request.statusObserver(static_cast<long>(status));
    }
    // Read and measured for failure statuses too, so a dropped connection is reported ahead of the
    // status.
    std::string body = readBody(h, fail);
    checkLength(h, body, fail);
    if (isFailureStatus(static_cast<long>(status))) {
        std::string statusText = utf8(queryText(h, WINHTTP_QUERY_STATUS_TEXT).value_or(L""));
        throw statusFailure(statusText, static_cast<long>(status), request.url);
    }
    // A response without a Content-Type is accepted; only a present and refused one throws.
    if (std::optional<std::wstring> contentType = queryText(h, WINHTTP_QUERY_CONTENT_TYPE)) {
        std::string value = utf8(*contentType);
        if (isRefusedContentType(value)) {
            throw contentTypeFailure(value);
        }
    }
    return body;
}

std::unique_ptr<Transport> createTransport(const TransportSettings& settings) {
    return std::make_unique<WinHttpTransport>(settings);
}

}  // namespace kestrel
