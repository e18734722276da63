#include "system/secret_wipe.h"

#include <windows.h>

namespace kestrel::system {

void wipeSecret(std::string& secret) {
    SecureZeroMemory(secret.data(), secret.size());
    secret.clear();
}

}  // namespace kestrel::system
