/*
 * Reads the serial number, names and validity dates of a CryptoAPI certificate context into the
 * platform-neutral field structure. Names take the longest path: the encoded name is decoded into
 * attributes, the last matching one is converted to wide text, and that becomes UTF-8. A name that
 * cannot be decoded yields an empty string rather than an error.
 */
#include "certificates/cert_context_fields.h"

#include <algorithm>
#include <cstring>

namespace kestrel::certificates {

namespace {

// FILETIME counts 100 ns from 1601-01-01; the system clock counts from 1970-01-01.
constexpr long long kFileTimeOfUnixEpoch = 116444736000000000LL;

std::chrono::system_clock::time_point timeOf(const FILETIME& time) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // A total of 116444736010000000 ticks lies 10000000 past the Unix epoch, which is one second.
    const long long ticks = (static_cast<long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<long long, std::ratio<1, 10000000>>(ticks - kFileTimeOfUnixEpoch)));
}

std::string utf8From(const std::wstring& wide) {
    // WideCharToMultiByte treats an input length of zero as an error, so empty text is answered
    // here.
    if (wide.empty()) {
        return {};
    }
    // The first call only measures. The input length is passed explicitly, so no terminator is
    // counted or written.
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                     nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

std::string valueText(const CERT_RDN_ATTR& attribute) {
    DWORD length = CertRDNValueToStrW(attribute.dwValueType,
                                      const_cast<CERT_RDN_VALUE_BLOB*>(&attribute.Value), nullptr, 0);
    std::wstring text(length, L'\0');
    CertRDNValueToStrW(attribute.dwValueType, const_cast<CERT_RDN_VALUE_BLOB*>(&attribute.Value), text.data(),
                       length);
    // The returned length includes the terminating null: a three-letter value gives 4 and is cut
    // to 3. The test for zero keeps the unsigned subtraction from wrapping.
    text.resize(length > 0 ? length - 1 : 0);
    return utf8From(text);
}

std::string lastAttributeText(const CERT_NAME_INFO& name, const char* oid) {
    std::string last;
    for (DWORD r = 0; r < name.cRDN; ++r) {
        const CERT_RDN& rdn = name.rgRDN[r];
        for (DWORD a = 0; a < rdn.cRDNAttr; ++a) {
            if (std::strcmp(rdn.rgRDNAttr[a].pszObjId, oid) == 0) {
                // The scan goes on after a match, so a later value replaces an earlier one even
                // when the later one is empty.
                last = valueText(rdn.rgRDNAttr[a]);
            }
        }
    }
    return last;
}

}  // namespace

std::string displayName(const CERT_NAME_BLOB& name) {
    CERT_NAME_INFO* info = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(X509_ASN_ENCODING, X509_NAME, name.pbData, name.cbData, CRYPT_DECODE_ALLOC_FLAG,
                             nullptr, &info, &size)) {
        return {};
    }
    // Both lookups copy their text out of the decoded block, so they must finish before LocalFree
    // releases it.
    std::string common = lastAttributeText(*info, szOID_COMMON_NAME);
    std::string shown = common.empty() ? lastAttributeText(*info, szOID_ORGANIZATION_NAME) : common;
    LocalFree(info);
    return shown;
}

CertificateFields readCertificateFields(const CERT_CONTEXT& certificate) {
    const CERT_INFO& info = *certificate.pCertInfo;
    CertificateFields fields;
    // CryptoAPI keeps the serial number's octets least significant first.
    fields.serialOctets.assign(info.SerialNumber.pbData, info.SerialNumber.pbData + info.SerialNumber.cbData);
    std::reverse(fields.serialOctets.begin(), fields.serialOctets.end());
    fields.subjectName = displayName(info.Subject);
    fields.issuerName = displayName(info.Issuer);
    fields.notBefore = timeOf(info.NotBefore);
    fields.notAfter = timeOf(info.NotAfter);
    return fields;
}

}  // namespace kestrel::certificates
