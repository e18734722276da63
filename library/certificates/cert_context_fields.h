// The fields of a certificate that the selection dialog shows, decoded with CryptoAPI.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include "certificates/certificate.h"

namespace kestrel::certificates {

CertificateFields readCertificateFields(const CERT_CONTEXT& certificate);

// The common name (2.5.4.3) of an encoded distinguished name; when it is absent or empty, the
// organization name (2.5.4.10). When an attribute occurs more than once, the last one counts.
std::string displayName(const CERT_NAME_BLOB& name);

}  // namespace kestrel::certificates
