// The personal store on Windows: the current user's "MY" system store, read through CryptoAPI in
// the order in which the system enumerates it, so row r of the dialog is the r-th certificate
// of CertEnumCertificatesInStore and the very one presented for row r.
#pragma once

#include "certificates/certificate_store.h"

namespace kestrel::certificates {

class WindowsStore final : public CertificateStore {
public:
    // Opens the store at each call: certificates added or removed since show up at once.
    std::vector<Certificate> certificates() const override;
};

}  // namespace kestrel::certificates
