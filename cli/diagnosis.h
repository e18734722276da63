// The verdicts of `kestrel diagnosticar` that need no network: the client certificate's fitness
// for the GNRE services, the CNPJ it names, and the lines the command prints. Pure logic.
#pragma once

#include <openssl/x509.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::cli {

enum class StepOutcome { Ok, Warning, Failure, Skipped };

struct DiagnosisStep {
    std::string name;  // "configurações", "nome", "TCP"...
    StepOutcome outcome = StepOutcome::Ok;
    std::string detail;  // what was found
    std::string fix;     // what to do; empty when all is well
};

// "3. TCP: OK — conectado a 127.0.0.1:443" or "... FALHA — recusado → o que fazer".
std::string stepLine(int number, const DiagnosisStep& step);

// Whether the certificate may authenticate a TLS client: no extendedKeyUsage at all, or one that
// lists clientAuth (or anyExtendedKeyUsage).
bool allowsClientAuthentication(const X509& certificate);

// The client certificate step for one store row: validity at `now`, private key, client
// authentication use and CNPJ (kestrel/icp_brasil.h: either form, the alternative name first). `keyProblem`
// is the store's reason for refusing a key, if any. `onToken`: the row's key is on a token (A3), so
// what to do never speaks of importing a .pfx.
DiagnosisStep clientCertificateStep(const X509& certificate, bool hasPrivateKey,
                                    const std::string& keyProblem, int row,
                                    std::chrono::system_clock::time_point now, bool onToken = false);

}  // namespace kestrel::cli
