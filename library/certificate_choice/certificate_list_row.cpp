#include "certificate_choice/certificate_list_row.h"

#include "certificates/certificate.h"
#include "system/regional_format.h"

namespace kestrel {

std::string serialNumberText(const std::vector<std::uint8_t>& octets) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::vector<std::uint8_t> shown = octets;
    if (shown.empty() || shown.front() >= 0x80) {
        shown.insert(shown.begin(), 0x00);
    }
    std::string text;
    for (std::uint8_t octet : shown) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[octet >> 4];
        text += kDigits[octet & 0x0f];
    }
    return text;
}

CertificateListRow makeCertificateListRow(const certificates::CertificateFields& fields, bool hasPrivateKey,
                                          const RegionalFormat& dates) {
    return CertificateListRow{serialNumberText(fields.serialOctets),
                              fields.subjectName,
                              fields.issuerName,
                              dates.format(fields.notBefore),
                              dates.format(fields.notAfter),
                              hasPrivateKey ? "Yes" : "No"};
}

}  // namespace kestrel
