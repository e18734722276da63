/*
 * Judges whether a client certificate is fit for the GNRE services and words the verdict as a step
 * that can be printed on one line. The main check reads the certificate's fields, then tests
 * validity, private key, allowed use and CNPJ in that order, returning at the first problem so
 * that a step carries one piece of advice. Helpers find the CNPJ and the allowed use from the
 * certificate alone. The current time and the state of the private key come in as parameters, so
 * the verdict depends on nothing but the arguments.
 */
#include "diagnosis.h"

#include <openssl/asn1.h>
#include <openssl/objects.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <ctime>
#include <memory>

#include "certificates/certificate_fields.h"

namespace kestrel::cli {
namespace {

// Tests the shape only: the CNPJ's check digits are not computed, so any fourteen digits pass.
bool fourteenDigits(const std::string& text) {
    if (text.size() != 14) {
        return false;
    }
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The literal "UTC" in the format holds because gmtime_r converts without the local time zone;
// with localtime_r the label would be wrong.
std::string dayOf(std::chrono::system_clock::time_point when) {
    const std::time_t time = std::chrono::system_clock::to_time_t(when);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M UTC", &parts);
    return text;
}

}  // namespace

std::string stepLine(int number, const DiagnosisStep& step) {
    const char* verdict = "OK";
    switch (step.outcome) {
        case StepOutcome::Ok:
            break;
        case StepOutcome::Warning:
            verdict = "AVISO";
            break;
        case StepOutcome::Failure:
            verdict = "FALHA";
            break;
        case StepOutcome::Skipped:
            verdict = "NÃO VERIFICADO";
            break;
    }
    std::string line = std::to_string(number) + ". " + step.name + ": " + verdict;
    // Detail and fix bring their own separators, so a step with neither ends at the verdict, as in
    // "2. nome: OK".
    if (!step.detail.empty()) {
        line += " — " + step.detail;
    }
    if (!step.fix.empty()) {
        line += " → " + step.fix;
    }
    return line;
}

std::optional<std::string> cnpjOf(const X509& certificate) {
    // ICP-Brasil: otherName 2.16.76.1.3.3 of the subjectAltName holds the CNPJ.
    using Names = std::unique_ptr<GENERAL_NAMES, decltype(&GENERAL_NAMES_free)>;
    // Null when the extension is absent or cannot be decoded, in which case the common name below
    // is tried. The decoded list belongs to the caller, hence the owning pointer.
    const Names names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(&certificate, NID_subject_alt_name, nullptr, nullptr)),
        &GENERAL_NAMES_free);
    if (names) {
        // The 1 accepts dotted numbers only, not object names. The object is allocated here and
        // must be freed on both ways out: the return inside the loop and the end of the loop.
        ASN1_OBJECT* cnpjOid = OBJ_txt2obj("2.16.76.1.3.3", 1);
        for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
            // The type is tested first because d is a union: d.otherName means something only for
            // GEN_OTHERNAME.
            if (name->type != GEN_OTHERNAME || OBJ_cmp(name->d.otherName->type_id, cnpjOid) != 0) {
                continue;
            }
            const ASN1_TYPE* value = name->d.otherName->value;
            // These four types are all stored as an ASN1_STRING, which is what makes reading the
            // union through asn1_string valid. Values of another type are passed over.
            if (value != nullptr &&
                (value->type == V_ASN1_OCTET_STRING || value->type == V_ASN1_PRINTABLESTRING ||
                 value->type == V_ASN1_UTF8STRING || value->type == V_ASN1_IA5STRING)) {
                const ASN1_STRING* text = value->value.asn1_string;
                std::string digits(reinterpret_cast<const char*>(ASN1_STRING_get0_data(text)),
                                   static_cast<std::size_t>(ASN1_STRING_length(text)));
                // A value that is not fourteen digits does not end the search: later entries, and
                // then the common name, can still supply the CNPJ.
                if (fourteenDigits(digits)) {
                    ASN1_OBJECT_free(cnpjOid);
                    return digits;
                }
            }
        }
        ASN1_OBJECT_free(cnpjOid);
    }
    // The name "RAZAO SOCIAL:CNPJ" of e-CNPJ certificates.
    const X509_NAME* subject = X509_get_subject_name(&certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0) {
        return std::nullopt;
    }
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    // On success OpenSSL allocates the buffer, so the text is copied into a std::string before
    // OPENSSL_free. A negative length means the conversion failed.
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0) {
        return std::nullopt;
    }
    const std::string commonName(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    // The last colon counts: "EMPRESA: FILIAL:11222333000181" gives 11222333000181. Eleven digits
    // after it, the length of a CPF, give no CNPJ.
    const auto colon = commonName.rfind(':');
    if (colon != std::string::npos && fourteenDigits(commonName.substr(colon + 1))) {
        return commonName.substr(colon + 1);
    }
    return std::nullopt;
}

bool allowsClientAuthentication(const X509& certificate) {
    const uint32_t flags = X509_get_extension_flags(const_cast<X509*>(&certificate));
    if ((flags & EXFLAG_XKUSAGE) == 0) {
        return true;  // no extendedKeyUsage: any use
    }
    return (X509_get_extended_key_usage(const_cast<X509*>(&certificate)) & XKU_SSL_CLIENT) != 0;
}

DiagnosisStep clientCertificateStep(const X509& certificate, bool hasPrivateKey,
                                    const std::string& keyProblem, int row,
                                    std::chrono::system_clock::time_point now) {
    const auto fields = certificates::readCertificateFields(certificate);
    const auto cnpj = cnpjOf(certificate);
    // Starts as a passing step with the full description. The failures below replace the detail,
    // while the warnings keep it and add to it or set the fix.
    DiagnosisStep step{"certificado do cliente", StepOutcome::Ok,
                       "linha " + std::to_string(row) + ", " + fields.subjectName + ", emitido por " +
                           fields.issuerName + ", válido até " + dayOf(fields.notAfter),
                       ""};
    // The comparison is strict, so a certificate is still accepted at the exact instant of
    // notAfter.
    if (now > fields.notAfter) {
        step.outcome = StepOutcome::Failure;
        step.detail = "linha " + std::to_string(row) + ", " + fields.subjectName + ": venceu em " +
                      dayOf(fields.notAfter);
        step.fix =
            "o serviço recusa certificado vencido; renove o e-CNPJ A1 e importe o novo com kestrel "
            "certificados "
            "importar ARQUIVO.pfx";
        return step;
    }
    if (now < fields.notBefore) {
        step.outcome = StepOutcome::Failure;
        step.detail = "linha " + std::to_string(row) + ", " + fields.subjectName + ": só vale a partir de " +
                      dayOf(fields.notBefore);
        step.fix = "confira o relógio desta máquina ou aguarde o início da validade";
        return step;
    }
    if (!hasPrivateKey) {
        step.outcome = StepOutcome::Failure;
        step.detail = "linha " + std::to_string(row) + ", " + fields.subjectName + ": sem chave privada" +
                      (keyProblem.empty() ? "" : " (" + keyProblem + ")");
        step.fix = keyProblem.empty()
                       ? "importe o .pfx com a chave (kestrel certificados importar ARQUIVO.pfx)"
                       : "corrija o problema da chave apontado acima";
        return step;
    }
    if (!allowsClientAuthentication(certificate)) {
        step.outcome = StepOutcome::Failure;
        step.detail = "linha " + std::to_string(row) + ", " + fields.subjectName +
                      ": não serve para autenticação de cliente (extendedKeyUsage sem clientAuth)";
        step.fix = "use um e-CNPJ A1 da ICP-Brasil, emitido para autenticação de cliente";
        return step;
    }
    // A missing CNPJ is a warning, not a failure. Returning here keeps this advice from being
    // overwritten by the renewal notice further down, since a step has a single fix text.
    if (!cnpj) {
        step.outcome = StepOutcome::Warning;
        step.detail += ", sem CNPJ";
        step.fix =
            "o Portal GNRE identifica o contribuinte pelo CNPJ do e-CNPJ; um e-CPF só serve se a UF o "
            "aceitar";
        return step;
    }
    step.detail += ", CNPJ " + *cnpj;
    // Both steps round down: 167 h 59 min becomes 167 hours, then 6 days, and warns; 168 hours
    // make 7 days and do not. On the last day the text says 0. The value cannot be negative
    // because an expired certificate has already returned above.
    const auto daysLeft = std::chrono::duration_cast<std::chrono::hours>(fields.notAfter - now).count() / 24;
    if (daysLeft < 7) {
        step.outcome = StepOutcome::Warning;
        step.fix = "vence em " + std::to_string(daysLeft) + " dia(s): providencie a renovação";
    }
    return step;
}

}  // namespace kestrel::cli
