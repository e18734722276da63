/*
 * Examines one certificate and returns a Portuguese sentence for each reason the GNRE service may
 * refuse it. certificateWarnings runs the checks in a fixed order: validity dates, permitted use,
 * then the taxpayer number. The number is looked for in the alternative names and, failing that,
 * at the end of the common name. The checks read the certificate alone; they contact no service
 * and do not verify its issuer.
 */
#include "certificate_warnings.h"

#include <cstdio>
#include <string_view>

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

namespace kestrel::cli {
namespace {

// ICP-Brasil subject alternative names: the company's CNPJ (e-CNPJ) and the holder's data with
// the CPF (e-CPF and the responsible person of an e-CNPJ).
constexpr const char* kIcpBrasilCnpj = "2.16.76.1.3.3";
constexpr const char* kIcpBrasilCpf = "2.16.76.1.3.1";

// Gives the day as dd/mm/yyyy, or "?" when the time cannot be converted, so a warning can still be
// written.
std::string dayOf(const ASN1_TIME* time) {
    std::tm moment{};
    if (ASN1_TIME_to_tm(time, &moment) != 1) {
        return "?";
    }
    char text[16];
    // std::tm counts months from 0 and years from 1900: tm_mon 0 and tm_year 130 print as 01 and
    // 2030.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", moment.tm_mday, moment.tm_mon + 1,
                  moment.tm_year + 1900);
    return text;
}

// A missing extension sets no limit on use, so each test applies only when its extension is
// present. If both are present, both must allow the use.
bool forClientAuthentication(const X509& certificate) {
    auto* x = const_cast<X509*>(&certificate);  // the flag readers take a non-const pointer
    uint32_t flags = X509_get_extension_flags(x);
    if ((flags & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(x) & XKU_SSL_CLIENT)) {
        return false;
    }
    return !(flags & EXFLAG_KUSAGE) || (X509_get_key_usage(x) & KU_DIGITAL_SIGNATURE);
}

bool hasIcpBrasilTaxNumber(const X509& certificate) {
    auto* names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(&certificate, NID_subject_alt_name, nullptr, nullptr));
    // Without the extension names is null: the loop does not run and the answer is false.
    // Otherwise the loop stops at the first match.
    bool found = false;
    for (int i = 0; names != nullptr && i < sk_GENERAL_NAME_num(names) && !found; ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        // d is a union selected by type, so otherName may be read only after this test.
        if (name->type != GEN_OTHERNAME) {
            continue;
        }
        char oid[64];
        // The last argument asks for the dotted number instead of a registered name, which is the
        // form the two constants have.
        OBJ_obj2txt(oid, sizeof oid, name->d.otherName->type_id, 1);
        found = std::string_view(oid) == kIcpBrasilCnpj || std::string_view(oid) == kIcpBrasilCpf;
    }
    GENERAL_NAMES_free(names);
    return found;
}

// "EMPRESA LTDA:11222333000181" or "FULANO DE TAL:12345678901", as e-CNPJ and e-CPF names go.
bool commonNameEndsWithTaxNumber(const X509& certificate) {
    const X509_NAME* subject = X509_get_subject_name(&certificate);
    char commonName[256] = "";
    // The result is the length of the name, or negative when the subject has no common name.
    if (X509_NAME_get_text_by_NID(const_cast<X509_NAME*>(subject), NID_commonName, commonName,
                                  sizeof commonName) <= 0) {
        return false;
    }
    std::string_view name(commonName);
    // The last colon is the one that counts, since the holder's name may contain others.
    std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    // 14 digits is the length of a CNPJ and 11 that of a CPF. Only length and digits are tested,
    // not the check digits.
    std::string_view digits = name.substr(colon + 1);
    return (digits.size() == 14 || digits.size() == 11) &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::vector<std::string> certificateWarnings(const X509& certificate, std::time_t now) {
    std::vector<std::string> warnings;
    std::time_t moment = now;
    // X509_cmp_time is negative when the certificate's time is not later than the given moment,
    // positive when it is later and 0 when the time cannot be read. A date that gives 0 therefore
    // adds no warning, and at most one of the two date warnings appears.
    if (X509_cmp_time(X509_get0_notAfter(&certificate), &moment) < 0) {
        warnings.push_back(
            "o certificado venceu em " + dayOf(X509_get0_notAfter(&certificate)) +
            ": o serviço vai recusá-lo; renove-o com a autoridade certificadora e importe o novo");
    } else if (X509_cmp_time(X509_get0_notBefore(&certificate), &moment) > 0) {
        warnings.push_back("o certificado só vale a partir de " + dayOf(X509_get0_notBefore(&certificate)) +
                           ": até lá o serviço vai recusá-lo (confira também a data deste computador)");
    }
    if (!forClientAuthentication(certificate)) {
        warnings.push_back(
            "o certificado não é de autenticação de cliente (falta o uso clientAuth ou assinatura digital): "
            "o serviço vai recusá-lo; use o e-CNPJ ou e-CPF da empresa");
    }
    // Warns only when both places lack the number. The certificate made by "certificados
    // criar-teste" passes through its common name, which ends in a colon and the CNPJ.
    if (!hasIcpBrasilTaxNumber(certificate) && !commonNameEndsWithTaxNumber(certificate)) {
        warnings.push_back(
            "o certificado não traz CNPJ nem CPF (não parece um e-CNPJ ou e-CPF da ICP-Brasil): o serviço da "
            "GNRE pode recusá-lo");
    }
    return warnings;
}

}  // namespace kestrel::cli
