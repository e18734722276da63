#include "diagnosis.h"

#include <kestrel/icp_brasil.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>

#include "certificates/certificate_fields.h"

namespace kestrel::cli {
namespace {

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

bool allowsClientAuthentication(const X509& certificate) {
    const uint32_t flags = X509_get_extension_flags(const_cast<X509*>(&certificate));
    if ((flags & EXFLAG_XKUSAGE) == 0) {
        return true;  // no extendedKeyUsage: any use
    }
    return (X509_get_extended_key_usage(const_cast<X509*>(&certificate)) & XKU_SSL_CLIENT) != 0;
}

DiagnosisStep clientCertificateStep(const X509& certificate, bool hasPrivateKey,
                                    const std::string& keyProblem, int row,
                                    std::chrono::system_clock::time_point now, bool onToken) {
    const auto fields = certificates::readCertificateFields(certificate);
    const auto cnpj = pki::cnpjOfCertificate(certificate);
    DiagnosisStep step{"certificado do cliente", StepOutcome::Ok,
                       "linha " + std::to_string(row) + ", " + fields.subjectName + ", emitido por " +
                           fields.issuerName + ", válido até " + dayOf(fields.notAfter),
                       ""};
    if (now > fields.notAfter) {
        step.outcome = StepOutcome::Failure;
        step.detail = "linha " + std::to_string(row) + ", " + fields.subjectName + ": venceu em " +
                      dayOf(fields.notAfter);
        step.fix = onToken ? "o serviço recusa certificado vencido; renove o e-CNPJ A3 com a autoridade "
                             "certificadora (o novo certificado vai para o token)"
                           : "o serviço recusa certificado vencido; renove o e-CNPJ A1 e importe o novo com "
                             "kestrel certificados importar ARQUIVO.pfx";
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
        step.fix = std::string("use um e-CNPJ ") + (onToken ? "" : "A1 ") +
                   "da ICP-Brasil, emitido para autenticação de cliente";
        return step;
    }
    if (!cnpj) {
        step.outcome = StepOutcome::Warning;
        step.detail += ", sem CNPJ";
        step.fix =
            "o Portal GNRE identifica o contribuinte pelo CNPJ do e-CNPJ; um e-CPF só serve se a UF o "
            "aceitar";
        return step;
    }
    step.detail += ", CNPJ " + *cnpj;
    const auto daysLeft = std::chrono::duration_cast<std::chrono::hours>(fields.notAfter - now).count() / 24;
    if (daysLeft < 7) {
        step.outcome = StepOutcome::Warning;
        step.fix = "vence em " + std::to_string(daysLeft) + " dia(s): providencie a renovação";
    }
    return step;
}

}  // namespace kestrel::cli
