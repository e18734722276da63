// One row of the certificate list: the six column texts of a certificate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::certificates {
struct CertificateFields;
}

namespace kestrel {

class RegionalFormat;

struct CertificateListRow {
    std::string serialNumber;  // "Certificado ID"
    std::string subjectName;   // "Empresa Certificada"
    std::string issuerName;    // "Empresa Certificadora"
    std::string validFrom;     // "Válidade De"
    std::string validTo;       // "Válido Até"
    std::string privateKey;    // "Chave Privada": "Yes" or "No"
};

// The serial number's octets as two upper-case hex digits each, separated by one blank, with a 00
// octet in front when the first octet is 80 or above; a single "00" when there are no octets.
std::string serialNumberText(const std::vector<std::uint8_t>& octets);

CertificateListRow makeCertificateListRow(const certificates::CertificateFields& fields, bool hasPrivateKey,
                                          const RegionalFormat& dates);

}  // namespace kestrel
