#include "system/secret_wipe.h"

#include <openssl/crypto.h>

namespace kestrel::system {

void wipeSecret(std::string& secret) {
    OPENSSL_cleanse(secret.data(), secret.size());
    secret.clear();
}

}  // namespace kestrel::system
