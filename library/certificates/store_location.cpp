/*
 * Resolves where the personal store lies from environment variables first and the password
 * database last, so a process started without HOME still gets a path. The result is only computed:
 * the folder may not exist yet.
 */
#include "certificates/store_location.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "certificates/store_error.h"

namespace kestrel::certificates {

namespace {

std::filesystem::path environmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path homeFolder() {
    std::filesystem::path home = environmentPath("HOME");
    if (!home.empty()) {
        return home;
    }
    // The effective user's entry is taken, not the real user's. getpwuid returns static storage
    // that a later call may overwrite, so pw_dir is copied into a path before returning.
    if (const passwd* user = getpwuid(geteuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    throw StoreError(
        "Não foi possível determinar a pasta pessoal do usuário para o repositório de certificados.");
}

}  // namespace

std::filesystem::path userStoreLocation() {
    if (std::filesystem::path chosen = environmentPath("KESTREL32_CERT_STORE"); !chosen.empty()) {
        return chosen;
    }
    std::filesystem::path dataHome = environmentPath("XDG_DATA_HOME");
    if (dataHome.empty() || !dataHome.is_absolute()) {
        dataHome = homeFolder() / ".local" / "share";
    }
    return dataHome / "kestrel32" / "MY";
}

}  // namespace kestrel::certificates
