// Reading a PKCS#12 file (.pfx/.p12), the usual form of an A1 certificate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "certificates/openssl_handles.h"

namespace kestrel::certificates {

struct Pkcs12Contents {
    X509Ptr certificate;         // the certificate that belongs to the key (or the only one)
    std::vector<X509Ptr> chain;  // the other certificates of the file
    EvpPkeyPtr privateKey;       // null when the file carries no key
};

// Decodes the bytes of a PKCS#12 file with its password. Files protected with the older
// algorithms that Windows exports still use (RC2, 3DES) are read too. Throws StoreError with a
// message for the user when the bytes are not PKCS#12, the password is wrong or no certificate is
// inside.
Pkcs12Contents readPkcs12(std::string_view bytes, const std::string& password);

}  // namespace kestrel::certificates
