/*
 * Holds the headers as an ordered list that the hook edits in memory, while a client certificate
 * goes straight onto the WinHTTP request handle.
 */
#include "transport/winhttp_outgoing_request.h"

#include <algorithm>
#include <cctype>

#include "certificates/windows_credential.h"

namespace kestrel {

namespace {

// The sizes are compared first so that std::equal cannot run past b; the casts keep tolower
// defined for bytes above 127.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void WinHttpOutgoingRequest::replaceHeader(std::string_view name, std::string_view value) {
    auto named = [name](const auto& header) { return sameName(header.first, name); };
    auto first = std::find_if(headers_.begin(), headers_.end(), named);
    if (first == headers_.end()) {
        headers_.emplace_back(name, value);
        return;
    }
    first->second = value;  // keeps the header's place
    // Later duplicates go: with A, B, a in the list, replacing "a" leaves A with the new value,
    // then B.
    headers_.erase(std::remove_if(first + 1, headers_.end(), named), headers_.end());
}

bool WinHttpOutgoingRequest::attachClientCertificate(const certificates::Certificate& certificate) {
    const certificates::ClientCredential* credential = certificate.credential();
    if (credential == nullptr || credential->context == nullptr) {
        return false;
    }
    // The flag follows the latest attempt, so a refused second certificate clears it.
    certificateAttached_ =
        WinHttpSetOption(request_, WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
                         const_cast<CERT_CONTEXT*>(credential->context), sizeof(CERT_CONTEXT)) != FALSE;
    return certificateAttached_;
}

}  // namespace kestrel
