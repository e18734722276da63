// The fields of a certificate that the selection dialog shows, decoded from X.509 with OpenSSL
// (the folder store and the CLI).
#pragma once

#include <string>

#include <openssl/x509.h>

#include "certificates/certificate.h"

namespace kestrel::certificates {

CertificateFields readCertificateFields(const X509& certificate);

// The common name (2.5.4.3) of a distinguished name; when it is absent or empty, the organization
// name (2.5.4.10). When an attribute occurs more than once, the last one counts. Empty when neither.
std::string displayName(const X509_NAME& name);

}  // namespace kestrel::certificates
