/*
 * Loads the .pfx into a temporary store, copies the certificates that carry a key into MY, then
 * reopens MY and looks for the copy by its SHA-1 hash. That hash is the one thing carried from the
 * first pass to the second. An import changes the current user's real store and leaves the
 * certificate there.
 */
#include "personal_store_import.h"

#include <windows.h>

#include <wincrypt.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace kestrel::test {

namespace {

// Pass 0 to write or CERT_STORE_READONLY_FLAG just to list. The caller owns the handle and must
// close it.
HCERTSTORE openPersonalStore(DWORD flags) {
    HCERTSTORE store =
        CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER | flags, L"MY");
    if (store == nullptr) {
        throw std::runtime_error("cannot open MY: " + std::to_string(GetLastError()));
    }
    return store;
}

}  // namespace

int importIntoPersonalStore(const std::filesystem::path& pfx, const std::string& password) {
    std::ifstream in(pfx, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CRYPT_DATA_BLOB blob{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
    std::wstring widePassword(password.begin(), password.end());
    HCERTSTORE imported = PFXImportCertStore(&blob, widePassword.c_str(), CRYPT_USER_KEYSET);
    if (imported == nullptr) {
        throw std::runtime_error("PFXImportCertStore failed: " + std::to_string(GetLastError()));
    }
    HCERTSTORE personal = openPersonalStore(0);
    std::vector<BYTE> thumbprint;
    // Each call frees the context passed in and the final null ends the loop, so an early break
    // would have to free c itself.
    for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(imported, nullptr); c != nullptr;
         c = CertEnumCertificatesInStore(imported, c)) {
        DWORD size = 0;
        // A null buffer asks only whether the property exists; a certificate without a linked key
        // has none and is skipped.
        if (!CertGetCertificateContextProperty(c, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size)) {
            continue;  // a CA of the chain
        }
        CertAddCertificateContextToStore(personal, c, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        // SHA-1 takes 20 bytes. With several keyed certificates the last one's hash remains; with
        // none it stays empty.
        thumbprint.resize(20);
        DWORD length = 20;
        CertGetCertificateContextProperty(c, CERT_SHA1_HASH_PROP_ID, thumbprint.data(), &length);
    }
    CertCloseStore(imported, 0);
    // The row as a fresh opening lists it: the handle that added the certificate lists it last,
    // wherever the saved store puts it.
    CertCloseStore(personal, 0);
    personal = openPersonalStore(CERT_STORE_READONLY_FLAG);
    int row = -1;
    int index = 0;
    for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(personal, nullptr); c != nullptr;
         c = CertEnumCertificatesInStore(personal, c), ++index) {
        BYTE hash[20];
        DWORD length = sizeof hash;
        // std::equal on an empty range is true, so without the empty test every row would match
        // and the last would be returned.
        if (CertGetCertificateContextProperty(c, CERT_SHA1_HASH_PROP_ID, hash, &length) &&
            !thumbprint.empty() && std::equal(thumbprint.begin(), thumbprint.end(), hash)) {
            row = index;
        }
    }
    CertCloseStore(personal, 0);
    if (row < 0) {
        throw std::runtime_error("the imported certificate is not in MY");
    }
    return row;
}

int personalStoreSize() {
    HCERTSTORE personal = openPersonalStore(CERT_STORE_READONLY_FLAG);
    int count = 0;
    for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(personal, nullptr); c != nullptr;
         c = CertEnumCertificatesInStore(personal, c)) {
        ++count;
    }
    CertCloseStore(personal, 0);
    return count;
}

}  // namespace kestrel::test
