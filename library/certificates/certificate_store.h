// The current user's personal certificate store, as the library sees it.
//
// The store is a list in a fixed order: row r of the selection dialog, the index a host passes and
// the number kept in DefCertificado.res all name the r-th certificate of certificates(), and the
// certificate presented in the TLS handshake for row r is that same element.
#pragma once

#include <vector>

#include "certificates/certificate.h"

namespace kestrel::certificates {

class CertificateStore {
public:
    virtual ~CertificateStore() = default;

    // Every certificate of the store, always in the same order. Throws StoreError when the store
    // cannot be read.
    virtual std::vector<Certificate> certificates() const = 0;
};

}  // namespace kestrel::certificates
