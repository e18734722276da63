// The current user's personal certificate store, as the library sees it.
//
// The store is a list in a fixed order: row r of the selection dialog, the index a host passes and
// the number kept in DefCertificado.res all name the r-th certificate of certificates(), and the
// certificate presented in the TLS handshake for row r is that same element.
#pragma once

#include <cstddef>
#include <vector>

#include "certificates/certificate.h"

namespace kestrel::certificates {

class CertificateStore {
public:
    virtual ~CertificateStore() = default;

    // Every certificate of the store, always in the same order. Throws StoreError when the store
    // cannot be read.
    virtual std::vector<Certificate> certificates() const = 0;

    // The store's rows from the first through row when it has that many, in the same order; it may
    // hold more. A store whose later rows are costly to list (tokens) stops as soon as row is
    // listed, so naming a row of the store folder never touches a token. Throws as certificates().
    virtual std::vector<Certificate> certificatesThrough(std::size_t row) const {
        static_cast<void>(row);
        return certificates();
    }
};

}  // namespace kestrel::certificates
