// The Windows store's credential: the certificate's CERT_CONTEXT, which the WinHTTP transport
// sets on the request. The private key stays where the system keeps it (key container, smart
// card, token); the library never reads it.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include "certificates/certificate.h"

namespace kestrel::certificates {

struct ClientCredential {
    explicit ClientCredential(PCCERT_CONTEXT certificate)
        : context(CertDuplicateCertificateContext(certificate)) {}
    ~ClientCredential() {
        if (context != nullptr) {
            CertFreeCertificateContext(context);
        }
    }
    ClientCredential(const ClientCredential&) = delete;
    ClientCredential& operator=(const ClientCredential&) = delete;

    PCCERT_CONTEXT context;
};

}  // namespace kestrel::certificates
