#include "transport/curl_outgoing_request.h"

#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>

#include "certificates/pem_credential.h"

namespace kestrel {

void CurlOutgoingRequest::replaceHeader(std::string_view name, std::string_view value) {
    auto sameName = [name](const auto& header) {
        return header.first.size() == name.size() &&
               ::strncasecmp(header.first.data(), name.data(), name.size()) == 0;
    };
    auto first = std::find_if(headers_.begin(), headers_.end(), sameName);
    if (first == headers_.end()) {
        headers_.emplace_back(name, value);
        return;
    }
    first->second = value;  // keeps the header's place
    headers_.erase(std::remove_if(first + 1, headers_.end(), sameName), headers_.end());
}

bool CurlOutgoingRequest::attachClientCertificate(const certificates::Certificate& certificate) {
    const certificates::ClientCredential* credential = certificate.credential();
    return credential != nullptr &&
           attachClientCertificate(credential->certificateChainPem, credential->privateKeyPem);
}

bool CurlOutgoingRequest::attachClientCertificate(std::string_view certificateChainPem,
                                                  std::string_view privateKeyPem) {
    try {
        std::vector<pki::Certificate> chain = pki::Certificate::allFromPem(certificateChainPem);
        if (chain.empty()) {
            return false;
        }
        pki::PrivateKey key = pki::PrivateKey::fromPem(privateKeyPem);
        if (X509_check_private_key(chain.front().native(), key.native()) != 1) {
            return false;
        }
        identity_.emplace(ClientIdentity{std::move(chain), std::move(key)});
        return true;
    } catch (const pki::PkiError&) {
        return false;
    }
}

}  // namespace kestrel
