/*
 * Turns the traits of a call into a text key that the curl transport uses to take a kept handle
 * from its pool and give it back. Each trait becomes one part of the text, and connectionKey joins
 * the parts with newlines. Where a part cannot be worked out, the helpers fall back to a narrower
 * value, so the call shares less.
 */
#include "transport/connection_key.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdlib>

namespace kestrel {
namespace {

// "https://host:port", or the whole URL when it cannot be taken apart.
std::string originOf(const std::string& url) {
    CURLU* parts = curl_url();
    std::string origin = url;
    if (parts && curl_url_set(parts, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        char* port = nullptr;
        if (curl_url_get(parts, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parts, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
            curl_url_get(parts, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            origin = std::string(scheme) + "://" + host + ":" + port;
        }
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parts);
    return origin;
}

std::string fingerprintOf(const X509* certificate) {
    if (!certificate) {
        return "-";
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return "?" + std::to_string(reinterpret_cast<std::uintptr_t>(certificate));  // never shared
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0xF];
    }
    return text;
}

// libcurl reads the proxy variables on every transfer; a change of them is another proxy.
std::string proxyOf(const std::optional<ProxyConfig>& proxy) {
    std::string text;
    if (proxy) {
        return "config\n" + proxy->proxy + "\n" + proxy->userName + "\n" + proxy->password;
    }
    // HTTP_PROXY is absent because libcurl reads that variable in lower case only.
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        const char* value = std::getenv(name);
        // An unset variable still adds its newline, so the same value under another name gives
        // another key.
        text.append(value ? value : "").append("\n");
    }
    return "environment\n" + text;
}

}  // namespace

std::string connectionKey(const ConnectionTraits& traits) {
    return originOf(traits.url) + "\n" + fingerprintOf(traits.clientCertificate) + "\n" +
           (traits.ignoreInvalidCertificates ? "ignore-invalid" : "verify") + "\n" +
           std::to_string(traits.trustGeneration) + "\n" + proxyOf(traits.proxy);
}

}  // namespace kestrel
