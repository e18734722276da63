// The certificate gnre-sim presents. By default it comes from a local test CA that
// the simulator creates in its state folder on first start:
//
//   ca.pem / ca.key                    the test CA (clients trust ca.pem)
//   servidor.pem / servidor.key        the server certificate for 127.0.0.1, ::1 and localhost
//
// Keys are written with mode 0600. A server certificate that no longer validates
// under the CA, or expires within a day, is issued again.
#pragma once

#include <kestrel/pki.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gnre_sim {

struct ServerIdentity {
    kestrel::pki::Certificate certificate;
    kestrel::pki::PrivateKey key;
    std::vector<kestrel::pki::Certificate> chain;  // presented after the certificate
    std::optional<std::filesystem::path> caFile;   // the CA clients should trust, when it is ours
    bool issuedNow = false;                        // true when this start made the certificate
};

// From the state folder, creating what is missing. Throws on unreadable or broken files.
ServerIdentity identityFromStateFolder(const std::filesystem::path& stateFolder);

// From a certificate file (PEM, the certificate first, then its chain) and its key.
ServerIdentity identityFromFiles(const std::filesystem::path& certificateFile,
                                 const std::filesystem::path& keyFile);

}  // namespace gnre_sim
