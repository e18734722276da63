#include "kestrel/icp_brasil.h"

#include <kestrel/tax_id.h>
#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <memory>

namespace kestrel::pki {
namespace {

using GeneralNames = std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)>;

GeneralNames alternativeNames(const X509& certificate) {
    return GeneralNames(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(&certificate, NID_subject_alt_name, nullptr, nullptr)),
        &GENERAL_NAMES_free);
}

bool isOid(const ASN1_OBJECT* object, std::string_view oid) {
    char text[80];
    const int length = OBJ_obj2txt(text, sizeof text, object, 1);
    return length > 0 && static_cast<std::size_t>(length) < sizeof text && std::string_view(text) == oid;
}

// The text of an otherName value; ICP-Brasil allows OCTET STRING and PrintableString, and
// certificates in the field also show UTF8String and IA5String.
std::optional<std::string> textOf(const ASN1_TYPE* value) {
    if (value == nullptr || (value->type != V_ASN1_OCTET_STRING && value->type != V_ASN1_PRINTABLESTRING &&
                             value->type != V_ASN1_UTF8STRING && value->type != V_ASN1_IA5STRING)) {
        return std::nullopt;
    }
    const ASN1_STRING* text = value->value.asn1_string;
    return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                       static_cast<std::size_t>(ASN1_STRING_length(text)));
}

std::optional<std::string> otherNameText(const X509& certificate, std::string_view oid) {
    const auto names = alternativeNames(certificate);
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        if (name->type == GEN_OTHERNAME && isOid(name->d.otherName->type_id, oid)) {
            if (auto text = textOf(name->d.otherName->value)) {
                return text;
            }
        }
    }
    return std::nullopt;
}

// The last common name of the subject, as UTF-8.
std::optional<std::string> commonNameOf(const X509& certificate) {
    const X509_NAME* subject = X509_get_subject_name(&certificate);
    int index = -1;
    for (int next = X509_NAME_get_index_by_NID(subject, NID_commonName, -1); next >= 0;
         next = X509_NAME_get_index_by_NID(subject, NID_commonName, next)) {
        index = next;
    }
    if (index < 0) {
        return std::nullopt;
    }
    unsigned char* utf8 = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0) {
        return std::nullopt;
    }
    std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

std::string_view afterLastColon(std::string_view text) {
    const auto colon = text.rfind(':');
    return colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
}

}  // namespace

std::optional<std::string> cnpjOfCommonName(std::string_view commonName) {
    const auto candidate = tax_id::normalize(afterLastColon(commonName));
    if (tax_id::kindOf(candidate) != tax_id::Kind::Cnpj) {
        return std::nullopt;
    }
    return candidate;
}

std::optional<std::string> cnpjOfCertificate(const X509& certificate) {
    if (const auto field = otherNameText(certificate, kIcpBrasilCnpjOid)) {
        const auto cnpj = tax_id::normalize(*field);
        if (tax_id::kindOf(cnpj) == tax_id::Kind::Cnpj) {
            return cnpj;
        }
    }
    const auto commonName = commonNameOf(certificate);
    return commonName ? cnpjOfCommonName(*commonName) : std::nullopt;
}

bool namesTaxpayer(const X509& certificate) {
    if (cnpjOfCertificate(certificate) || otherNameText(certificate, kIcpBrasilPersonOid)) {
        return true;
    }
    const auto commonName = commonNameOf(certificate);
    return commonName && tax_id::kindOf(tax_id::normalize(afterLastColon(*commonName))) == tax_id::Kind::Cpf;
}

}  // namespace kestrel::pki
