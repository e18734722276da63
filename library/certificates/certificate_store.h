// The current user's personal certificate store, as the library and the CLI see it.
//
// The store is a list in a fixed order: row r of the selection dialog, the index a host passes and
// the number kept in DefCertificado.res all name the r-th certificate of enumerate(), and the
// certificate presented in the TLS handshake for row r is that same element.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "certificates/openssl_handles.h"

namespace kestrel::certificates {

struct StoredCertificate {
    std::filesystem::path file;       // where the entry lives
    X509Ptr certificate;              // never null
    std::string certificateChainPem;  // the certificate first, then the chain that came with it
    std::string privateKeyPem;        // the certificate's key; empty when there is none or it is refused
    std::string keyProblem;           // why a key kept in the entry is not used; empty otherwise

    bool hasPrivateKey() const { return !privateKeyPem.empty(); }
};

class CertificateStore {
public:
    virtual ~CertificateStore() = default;

    // Every certificate of the store, always in the same order. Throws StoreError when the store
    // cannot be read.
    virtual std::vector<StoredCertificate> enumerate() const = 0;
};

}  // namespace kestrel::certificates
