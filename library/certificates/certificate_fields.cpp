/*
 * Reads the serial number, names and validity dates of an OpenSSL certificate into the
 * platform-neutral field structure. The serial is encoded as DER and stripped of its header, and
 * each name is reduced to one UTF-8 text. A name without a usable attribute becomes empty, but an
 * unreadable date throws StoreError and abandons the whole read.
 */
#include "certificates/certificate_fields.h"

#include <algorithm>
#include <ctime>

#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/objects.h>

#include "certificates/store_error.h"

namespace kestrel::certificates {

namespace {

std::vector<std::uint8_t> serialContentOctets(const ASN1_INTEGER& serial) {
    unsigned char* der = nullptr;
    int length = i2d_ASN1_INTEGER(&serial, &der);
    std::vector<std::uint8_t> octets;
    // Two octets or fewer hold at most a tag and a length, so there is no content to return.
    if (length <= 2 || der == nullptr) {
        OPENSSL_free(der);
        return octets;
    }
    // Skip the tag and the length octets (short form, or 0x8N followed by N octets).
    int offset = 2;
    if ((der[1] & 0x80) != 0) {
        offset += der[1] & 0x7f;
    }
    // For 02 01 05 the offset is 2 and the result is 05; a header of 02 81 80 moves the offset to
    // 3. A leading 00 in the content is kept. The min stops the start from passing the end.
    octets.assign(der + std::min(offset, length), der + length);
    OPENSSL_free(der);
    return octets;
}

std::string lastAttributeText(const X509_NAME& name, int nid) {
    int last = -1;
    // Each search resumes after the index passed in, so -1 starts at the first entry and the loop
    // ends on the last match.
    for (int at = X509_NAME_get_index_by_NID(&name, nid, -1); at >= 0;
         at = X509_NAME_get_index_by_NID(&name, nid, at)) {
        last = at;
    }
    if (last < 0) {
        return {};
    }
    const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(&name, last));
    unsigned char* utf8 = nullptr;
    int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0) {
        return {};
    }
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return text;
}

std::chrono::system_clock::time_point timeOf(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        throw StoreError("Data de validade ilegível no certificado.");
    }
    // timegm reads the parts as UTC, whereas mktime would shift them by the local time zone.
    return std::chrono::system_clock::from_time_t(timegm(&parts));
}

}  // namespace

std::string displayName(const X509_NAME& name) {
    std::string common = lastAttributeText(name, NID_commonName);
    return common.empty() ? lastAttributeText(name, NID_organizationName) : common;
}

CertificateFields readCertificateFields(const X509& certificate) {
    CertificateFields fields;
    fields.serialOctets = serialContentOctets(*X509_get0_serialNumber(&certificate));
    fields.subjectName = displayName(*X509_get_subject_name(&certificate));
    fields.issuerName = displayName(*X509_get_issuer_name(&certificate));
    fields.notBefore = timeOf(X509_get0_notBefore(&certificate));
    fields.notAfter = timeOf(X509_get0_notAfter(&certificate));
    return fields;
}

}  // namespace kestrel::certificates
