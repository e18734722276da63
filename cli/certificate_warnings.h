// What makes a certificate of the store unfit to authenticate with the GNRE services, told when it
// is imported and listed: the service refuses an expired or not yet valid certificate, one not
// made for client authentication, and expects the e-CNPJ or e-CPF of the taxpayer.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include <openssl/x509.h>

namespace kestrel::cli {

// Portuguese sentences, one per problem found at the moment now; empty when none.
std::vector<std::string> certificateWarnings(const X509& certificate, std::time_t now);

}  // namespace kestrel::cli
