// The fields of a certificate that the selection dialog shows, decoded from X.509.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <openssl/x509.h>

namespace kestrel::certificates {

struct CertificateFields {
    std::vector<std::uint8_t> serialOctets;  // content octets of the DER INTEGER, as stored
    std::string subjectName;                 // UTF-8; common name, or organization when that is empty
    std::string issuerName;                  // UTF-8; same rule
    std::chrono::system_clock::time_point notBefore;
    std::chrono::system_clock::time_point notAfter;
};

CertificateFields readCertificateFields(const X509& certificate);

// The common name (2.5.4.3) of a distinguished name; when it is absent or empty, the organization
// name (2.5.4.10). When an attribute occurs more than once, the last one counts. Empty when neither.
std::string displayName(const X509_NAME& name);

}  // namespace kestrel::certificates
