#include "transport/curl_transport.h"

#include "certificates/token_keys.h"
#include "transport/connection_failure_text.h"
#include "transport/connection_key.h"
#include "transport/curl_outgoing_request.h"
#include "transport/idle_pool.h"
#include "transport/pkcs1_client_signatures.h"
#include "transport/transport_rules.h"
#include "transport/trusted_authorities.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#ifndef KESTREL32_VERSION
#define KESTREL32_VERSION "0"
#endif

namespace kestrel {
namespace {

constexpr const char* kUserAgent = "kestrel32/" KESTREL32_VERSION;

// What the library offers below TLS 1.3 (whose suites are all AEAD): forward-secret AEAD suites
// only, ECDHE-RSA with AES-GCM (what the GNRE portal speaks) first. No CBC, SHA-1 MAC or static
// RSA key exchange, whatever the system's defaults allow.
constexpr const char* kTls12Suites =
    "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-CHACHA20-POLY1305:ECDHE-ECDSA-CHACHA20-POLY1305:"
    "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384";

// What the TLS set-up of a new connection needs from the call that opens it, and what it saw.
// It lives as long as the curl handle whose connections refer to it.
struct TlsSetup {
    bool ignoreInvalidDatesAndNames = false;
    std::shared_ptr<X509_STORE> trusted;
    const ClientIdentity* identity = nullptr;
    std::string failure;  // set when the set-up itself fails
    TlsDiagnosis diagnosis;
};

PresentedCertificate validityOf(const X509* certificate) {
    if (!certificate) {
        return PresentedCertificate::None;
    }
    if (X509_cmp_current_time(X509_get0_notAfter(certificate)) < 0) {
        return PresentedCertificate::Expired;
    }
    if (X509_cmp_current_time(X509_get0_notBefore(certificate)) > 0) {
        return PresentedCertificate::NotYetValid;
    }
    return PresentedCertificate::Valid;
}

TlsSetup& setupOf(const SSL* ssl) {
    return *static_cast<TlsSetup*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

// Keeps the first fatal alert the server sends: it says why the server broke the channel.
void onTlsEvent(const SSL* ssl, int where, int value) {
    TlsDiagnosis& diagnosis = setupOf(ssl).diagnosis;
    if ((where & SSL_CB_READ_ALERT) && (value >> 8) == SSL3_AL_FATAL && diagnosis.fatalAlert == -1) {
        diagnosis.fatalAlert = value & 0xFF;
    }
    bool tls13 = SSL_version(ssl) >= TLS1_3_VERSION;
    if ((!tls13 && (where & SSL_CB_HANDSHAKE_DONE)) ||
        (tls13 && (where & SSL_CB_LOOP) && SSL_get_state(ssl) == TLS_ST_CR_SESSION_TICKET)) {
        // A TLS 1.2 server finishes the handshake, a TLS 1.3 one sends its session ticket, only
        // after accepting the client's certificate.
        diagnosis.clientAccepted = true;
    }
}

// Called when the server asks for a certificate and the client has none set: it goes on without.
int onCertificateRequest(SSL* ssl, X509**, EVP_PKEY**) {
    setupOf(ssl).diagnosis.serverAskedForCertificate = true;
    return 0;
}

bool tokenStillPresent(const certificates::TokenIdentity& token) {
    return certificates::processTokenKeys().loginState(token).present;
}

struct Exchange {
    std::string body;
    std::string statusText;  // reason phrase of the last status line (a proxy's comes first)
    std::size_t maxBody = 0;
    bool tooLarge = false;
};

// Gives up when no byte has moved either way for the receive time-out once the connection is
// made: connecting and the handshake are the connect time-out's (curl's own), and an answer
// that keeps arriving is never cut. A server that trickles for ever meets the total time-out.
struct SilenceWatch {
    CURL* curl;
    std::chrono::seconds limit;
    bool connected = false;
    curl_off_t moved = 0;
    std::chrono::steady_clock::time_point since{};
    bool expired = false;
};

bool requestCanGoOut(CURL* curl) {
    curl_off_t pretransfer = 0;  // set once connection, proxy tunnel and handshake are done
    curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    return pretransfer > 0;
}

int onProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& watch = *static_cast<SilenceWatch*>(user);
    auto now = std::chrono::steady_clock::now();
    if (!watch.connected) {
        if (!requestCanGoOut(watch.curl)) {
            return 0;
        }
        watch.connected = true;
        watch.moved = downloaded + uploaded;
        watch.since = now;
        return 0;
    }
    if (downloaded + uploaded != watch.moved) {
        watch.moved = downloaded + uploaded;
        watch.since = now;
        return 0;
    }
    watch.expired = now - watch.since >= watch.limit;
    return watch.expired ? 1 : 0;
}

// Accepts a chain whose only faults are dates; an unknown issuer and the rest stay refused.
int acceptWrongDates(int preverified, X509_STORE_CTX* store) {
    if (preverified) {
        return 1;
    }
    int error = X509_STORE_CTX_get_error(store);
    if (error == X509_V_ERR_CERT_HAS_EXPIRED || error == X509_V_ERR_CERT_NOT_YET_VALID) {
        X509_STORE_CTX_set_error(store, X509_V_OK);  // curl rereads the result afterwards
        return 1;
    }
    return 0;
}

bool presentIdentity(SSL_CTX* context, const ClientIdentity& identity) {
    if (SSL_CTX_use_certificate(context, identity.chain.front().get()) != 1) {
        return false;
    }
    for (std::size_t i = 1; i < identity.chain.size(); ++i) {
        if (SSL_CTX_add1_chain_cert(context, identity.chain[i].get()) != 1) {
            return false;
        }
    }
    return SSL_CTX_use_PrivateKey(context, identity.key.get()) == 1;
}

CURLcode setUpTls(CURL*, void* sslContext, void* userData) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    auto& setup = *static_cast<TlsSetup*>(userData);
    setup.diagnosis = {};  // a new handshake: nothing seen of it yet
    SSL_CTX_set1_cert_store(context, setup.trusted.get());
    if (setup.ignoreInvalidDatesAndNames) {
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, acceptWrongDates);
    }
    if (setup.identity && !presentIdentity(context, *setup.identity)) {
        ERR_clear_error();
        setup.failure = "O certificado do cliente não pôde ser usado";
        return CURLE_SSL_CERTPROBLEM;
    }
    if (setup.identity && setup.identity->pkcs1SignaturesOnly && !signWithPkcs1Only(context)) {
        ERR_clear_error();
        setup.failure = "O certificado do token não pôde ser usado";
        return CURLE_SSL_CERTPROBLEM;
    }
    setup.diagnosis.presented = validityOf(SSL_CTX_get0_certificate(context));
    SSL_CTX_set_app_data(context, &setup);
    SSL_CTX_set_info_callback(context, onTlsEvent);
    SSL_CTX_set_client_cert_cb(context, onCertificateRequest);
    return CURLE_OK;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    if (size * count > exchange.maxBody - exchange.body.size()) {
        exchange.tooLarge = true;
        return 0;  // curl stops the transfer
    }
    exchange.body.append(data, size * count);
    return size * count;
}

// The whole answer in one allocation when the server announces its size (never beyond the limit).
void reserveAnnounced(std::string_view line, Exchange& exchange) {
    std::string_view value = line.substr(line.find(':') + 1);
    unsigned long long announced = 0;
    if (std::sscanf(std::string(value).c_str(), "%llu", &announced) == 1 && announced <= exchange.maxBody) {
        exchange.body.reserve(static_cast<std::size_t>(announced));
    }
}

// The batch as curl asks for it, piece by piece, so the transport knows whether any of it left.
struct Upload {
    std::string_view body;
    std::size_t handedOut = 0;
};

std::size_t onUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto& upload = *static_cast<Upload*>(user);
    std::size_t piece = std::min(size * count, upload.body.size() - upload.handedOut);
    std::memcpy(buffer, upload.body.data() + upload.handedOut, piece);
    upload.handedOut += piece;
    return piece;
}

// curl rewinds the body to send it again on a fresh connection when a kept one failed without
// an answer. Once any byte of it has gone out, the server may have read the whole batch and
// acted on it: it is never sent twice, the call fails instead. A connection that broke before
// the body started is retried.
int onUploadSeek(void* user, curl_off_t offset, int origin) {
    const auto& upload = *static_cast<Upload*>(user);
    return origin == SEEK_SET && offset == 0 && upload.handedOut == 0 ? CURL_SEEKFUNC_OK
                                                                      : CURL_SEEKFUNC_CANTSEEK;
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    if (startsWithNoCase(line, "Content-Length:")) {
        reserveAnnounced(line, *static_cast<Exchange*>(user));
    }
    if (line.substr(0, 5) == "HTTP/") {  // "HTTP/1.1 404 Not Found\r\n"
        std::size_t code = line.find(' ');
        std::size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        std::string_view reason = text == std::string_view::npos ? std::string_view() : line.substr(text + 1);
        while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n')) {
            reason.remove_suffix(1);
        }
        static_cast<Exchange*>(user)->statusText = reason;
    }
    return size * count;
}

// A curl handle kept between calls: its connections stay open and its TLS sessions resumable.
struct KeptHandle {
    CURL* handle = curl_easy_init();
    TlsSetup tls;  // the connections' TLS callbacks refer to it while they live
    char errorText[CURL_ERROR_SIZE] = "";
    ~KeptHandle() { curl_easy_cleanup(handle); }
};

// A process that forks keeps its connections; its child starts without any (IdlePool).
IdlePool<KeptHandle>& keptHandles() {
    static IdlePool<KeptHandle> pool(8);
    static std::once_flag forkWatched;
    std::call_once(forkWatched, [] {
        ::pthread_atfork([] { keptHandles().holdForFork(); }, [] { keptHandles().resumeInParent(); },
                         [] { keptHandles().forgetInChild(); });
    });
    return pool;
}

// The handle of one call: kept for the call's connection traits, or a new one; kept again after.
class HandleLoan {
public:
    explicit HandleLoan(std::string key) : key_(std::move(key)), kept_(keptHandles().take(key_)) {
        if (!kept_) {
            kept_ = std::make_unique<KeptHandle>();
        }
    }
    ~HandleLoan() {
        if (kept_->handle) {
            curl_easy_reset(kept_->handle);  // forgets this call's buffers and callbacks, not the connections
            kept_->tls.identity = nullptr;
            keptHandles().giveBack(std::move(key_), std::move(kept_));
        }
    }
    HandleLoan(const HandleLoan&) = delete;
    HandleLoan& operator=(const HandleLoan&) = delete;
    KeptHandle& operator*() const { return *kept_; }
    KeptHandle* operator->() const { return kept_.get(); }

private:
    std::string key_;
    std::unique_ptr<KeptHandle> kept_;
};

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
};

bool isHttps(const std::string& url) {
    return startsWithNoCase(url, "https://");
}

// The trust of the system (libcurl's default bundle and folder) and of KESTREL32_CA_FILE.
TrustedAuthorities trustFor(const TransportSettings& settings) {
    static const TrustSources system = [] {
        TrustSources sources;
        CURL* probe = curl_easy_init();
        char* bundle = nullptr;
        char* folder = nullptr;
        if (probe && curl_easy_getinfo(probe, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle) {
            sources.systemBundle = bundle;
        }
        if (probe && curl_easy_getinfo(probe, CURLINFO_CAPATH, &folder) == CURLE_OK && folder) {
            sources.systemDirectory = folder;
        }
        curl_easy_cleanup(probe);
        return sources;
    }();
    TrustSources sources = system;
    sources.extraFile = settings.extraCaFile;
    return trustedAuthorities(sources);
}

void setProxy(CURL* curl, const ProxyConfig& proxy) {
    std::string address = proxyAddress(proxy.proxy);
    curl_easy_setopt(curl, CURLOPT_PROXY, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");  // a named proxy has no bypass list
    if (!proxy.userName.empty() || !proxy.password.empty()) {
        // Separate options: a colon in the user name must not split it.
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy.userName.c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy.password.c_str());
    }
}

std::string seconds(std::chrono::seconds limit) {
    return std::to_string(limit.count()) + " s";
}

// The text of a failure caused by one of the limits of the settings; empty for any other.
std::string limitExceeded(CURL* curl, CURLcode result, const SilenceWatch& silence, const Exchange& exchange,
                          const TransportSettings& settings) {
    constexpr std::string_view kTimedOut = "A operação excedeu o tempo limite (";
    if (result == CURLE_ABORTED_BY_CALLBACK && silence.expired) {
        return std::string(kTimedOut) + "nenhum dado do servidor em " + seconds(settings.receiveTimeout) +
               "; KESTREL32_RECEIVE_TIMEOUT)";
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        bool connecting = !silence.connected && !requestCanGoOut(curl);
        if (connecting && settings.connectTimeout <= settings.totalTimeout) {
            return std::string(kTimedOut) + "conexão não estabelecida em " +
                   seconds(settings.connectTimeout) + "; KESTREL32_CONNECT_TIMEOUT)";
        }
        return std::string(kTimedOut) + "a troca passou de " + seconds(settings.totalTimeout) +
               "; KESTREL32_TOTAL_TIMEOUT)";
    }
    if (result == CURLE_FILESIZE_EXCEEDED || (result == CURLE_WRITE_ERROR && exchange.tooLarge)) {
        return "A resposta do servidor passou do tamanho máximo de " +
               std::to_string(settings.maxResponseBytes >> 20) + " MB (KESTREL32_MAX_RESPONSE_MB)";
    }
    return {};
}

}  // namespace

CurlTransport::CurlTransport(TransportSettings settings) : settings_(std::move(settings)) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string CurlTransport::post(const PostRequest& request) {
    checkScheme(request.url);
    CurlOutgoingRequest outgoing(
        {{"Content-Type", "text/xml; charset=\"utf-8\""}, {"SOAPAction", "\"" + request.soapAction + "\""}});
    if (request.beforePost) {
        request.beforePost(outgoing);  // headers in place, no byte of the body sent yet
    }
    auto failure = [&request](const std::string& reason) { return roadFailure(request, reason); };

    TrustedAuthorities trust;
    try {
        if (isHttps(request.url)) {
            trust = trustFor(settings_);
        }
    } catch (const TrustSourceError& unreadable) {
        throw failure(unreadable.what());
    }
    const ClientIdentity* identity = outgoing.identity();
    HandleLoan kept(connectionKey({request.url, identity ? identity->chain.front().get() : nullptr,
                                   request.ignoreInvalidCertificates, trust.generation, request.proxy}));
    if (!kept->handle) {
        throw failure("Não foi possível iniciar a comunicação HTTP");
    }
    HeaderList headers;
    for (const auto& [name, value] : outgoing.headers()) {
        headers.list = curl_slist_append(headers.list, (name + ": " + value).c_str());
    }
    headers.list = curl_slist_append(headers.list, "Expect:");  // send the body at once

    Exchange exchange;
    exchange.maxBody = settings_.maxResponseBytes;
    // A reused connection finished its handshake in an earlier call: the server accepted the
    // client then. A new connection starts its own diagnosis (setUpTls).
    TlsSetup& tls = kept->tls;
    tls = {request.ignoreInvalidCertificates, trust.store, identity, {}, {.clientAccepted = true}};
    Upload upload{request.body};
    CURL* c = kept->handle;
    kept->errorText[0] = '\0';
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, onUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, onUploadSeek);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &upload);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(settings_.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings_.maxResponseBytes));
    SilenceWatch silence{c, settings_.receiveTimeout};
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &silence);
    // The authorities come from the shared store (setUpTls), never parsed again per connection.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_CIPHER_LIST, kTls12Suites);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, request.ignoreInvalidCertificates ? 0L : 2L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, setUpTls);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &tls);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, kept->errorText);
    if (request.proxy) {
        setProxy(c, *request.proxy);
    }

    CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        std::string reason = tls.failure;
        if (reason.empty() && identity && identity->token && !tokenStillPresent(*identity->token)) {
            reason = certificates::tokenRemovedText(*identity->token);  // the handshake failed while signing
        }
        if (reason.empty()) {
            reason = limitExceeded(c, result, silence, exchange, settings_);
        }
        if (reason.empty()) {
            long verifyResult = X509_V_OK;
            curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
            curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &tls.diagnosis.proxyStatus);
            long status = 0;
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
            tls.diagnosis.serverAnswered = status > 0;
            reason = connectionFailureText(result, verifyResult, tls.diagnosis, kept->errorText);
        }
        throw failure(reason);
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (request.statusObserver) {
        request.statusObserver(status);
    }
    if (isFailureStatus(status)) {
        throw statusFailure(exchange.statusText, status, request.url);
    }
    const char* contentType = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType && isRefusedContentType(contentType)) {
        throw contentTypeFailure(contentType);
    }
    return std::move(exchange.body);
}

std::unique_ptr<Transport> createTransport(const TransportSettings& settings) {
    return std::make_unique<CurlTransport>(settings);
}

}  // namespace kestrel
