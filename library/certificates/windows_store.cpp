#include "certificates/windows_store.h"

#include <windows.h>

#include <wincrypt.h>

#include <string>

#include "certificates/cert_context_fields.h"
#include "certificates/personal_store.h"
#include "certificates/store_error.h"
#include "certificates/windows_credential.h"

namespace kestrel::certificates {

namespace {

// The key is available when the certificate names its key container or holds a key handle: the
// system then finds the key (on disk, on a smart card or a token) when the handshake needs it.
bool hasPrivateKey(PCCERT_CONTEXT certificate) {
    DWORD size = 0;
    return CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size) ||
           CertGetCertificateContextProperty(certificate, CERT_KEY_CONTEXT_PROP_ID, nullptr, &size) ||
           CertGetCertificateContextProperty(certificate, CERT_NCRYPT_KEY_HANDLE_PROP_ID, nullptr, &size);
}

}  // namespace

std::vector<Certificate> WindowsStore::certificates() const {
    HCERTSTORE store = CertOpenStore(
        CERT_STORE_PROV_SYSTEM_W, 0, 0,
        CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_OPEN_EXISTING_FLAG | CERT_STORE_READONLY_FLAG, L"MY");
    if (store == nullptr) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) {
            return {};  // a user who never had a certificate has no "MY" store yet
        }
        throw StoreError(
            "Não foi possível abrir o repositório de certificados pessoais (MY) do Windows: erro " +
            std::to_string(GetLastError()));
    }
    std::vector<Certificate> certificates;
    for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr); certificate != nullptr;
         certificate = CertEnumCertificatesInStore(store, certificate)) {
        const bool withKey = hasPrivateKey(certificate);
        certificates.emplace_back(readCertificateFields(*certificate), withKey,
                                  std::make_shared<const ClientCredential>(certificate));
    }
    CertCloseStore(store, 0);  // the credentials keep their own references
    return certificates;
}

std::unique_ptr<CertificateStore> openPersonalStore() {
    return std::make_unique<WindowsStore>();
}

TokenLogin* personalStoreTokenLogin() {
    return nullptr;
}

}  // namespace kestrel::certificates
