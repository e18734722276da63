/*
 * Checks one certificate at a given moment and words each problem as a Portuguese sentence. The
 * date, purpose and taxpayer checks are independent, so one certificate can collect up to three
 * warnings; expired and not yet valid exclude each other.
 */
#include "certificate_warnings.h"

#include <cstdio>

#include <kestrel/icp_brasil.h>
#include <openssl/asn1.h>
#include <openssl/x509v3.h>

namespace kestrel::cli {
namespace {

std::string dayOf(const ASN1_TIME* time) {
    std::tm moment{};
    // An unreadable date shows as "?" rather than stopping the warning.
    if (ASN1_TIME_to_tm(time, &moment) != 1) {
        return "?";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", moment.tm_mday, moment.tm_mon + 1,
                  moment.tm_year + 1900);
    return text;
}

bool forClientAuthentication(const X509& certificate) {
    auto* x = const_cast<X509*>(&certificate);  // the flag readers take a non-const pointer
    uint32_t flags = X509_get_extension_flags(x);
    // An extension that is absent sets no limit; one that is present must allow client use, and
    // key usage must include digital signature.
    if ((flags & EXFLAG_XKUSAGE) && !(X509_get_extended_key_usage(x) & XKU_SSL_CLIENT)) {
        return false;
    }
    return !(flags & EXFLAG_KUSAGE) || (X509_get_key_usage(x) & KU_DIGITAL_SIGNATURE);
}

}  // namespace

std::vector<std::string> certificateWarnings(const X509& certificate, std::time_t now) {
    std::vector<std::string> warnings;
    std::time_t moment = now;
    // X509_cmp_time gives -1 for a time earlier than or equal to moment, so expiry counts from
    // that very second. It gives 0 for a time it cannot read, which matches neither test.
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
    if (!pki::namesTaxpayer(certificate)) {
        warnings.push_back(
            "o certificado não traz CNPJ nem CPF (não parece um e-CNPJ ou e-CPF da ICP-Brasil): o serviço da "
            "GNRE pode recusá-lo");
    }
    return warnings;
}

}  // namespace kestrel::cli
