// The authorities a server certificate is checked against: the system's (libcurl's default hashed
// folder, or its bundle when there is no such folder) plus the extra file of KESTREL32_CA_FILE.
// The folder is searched by subject while a handshake looks for an issuer, so the first call of a
// process reads only the files of its chain; parsing the whole bundle (about 145 certificates)
// would cost more than the rest of that call. A process sets the store up once and again only
// when one of the files changes; every connection of the process shares the one store.
#pragma once

#include <openssl/x509_vfy.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kestrel {

struct TrustSources {
    std::string systemBundle;     // read only when systemDirectory holds no hashed name; empty: none
    std::string systemDirectory;  // hashed certificate folder, looked up lazily; empty: none
    std::string extraFile;        // empty: none
};

struct TrustedAuthorities {
    std::shared_ptr<X509_STORE> store;
    // Changes whenever the store is read again: connections checked against an older store
    // are not the same trust.
    std::uint64_t generation = 0;
};

// A file of the sources that cannot be read; what() is the message for the host (UTF-8).
class TrustSourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store for these sources, read now only when it was never read or a file changed since.
// Throws TrustSourceError.
TrustedAuthorities trustedAuthorities(const TrustSources& sources);

}  // namespace kestrel
