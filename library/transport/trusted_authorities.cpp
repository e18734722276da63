#include "transport/trusted_authorities.h"

#include <dirent.h>
#include <openssl/err.h>
#include <sys/stat.h>

#include <mutex>
#include <tuple>

namespace kestrel {
namespace {

// Enough to notice a file replaced, rewritten or touched.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileStamp& other) const {
        return std::tie(exists, device, inode, size, modifiedNs) ==
               std::tie(other.exists, other.device, other.inode, other.size, other.modifiedNs);
    }
};

// An empty path and a failed stat both give the default stamp, so a file that appears or vanishes
// changes the stamp, while one that stays absent compares equal.
FileStamp stampOf(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return {};
    }
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
    return {true, status.st_dev, status.st_ino, status.st_size,
            std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

struct Stamps {
    FileStamp systemBundle;
    FileStamp extraFile;
    bool operator==(const Stamps& other) const {
        return systemBundle == other.systemBundle && extraFile == other.extraFile;
    }
};

// A name as c_rehash and update-ca-certificates make them: eight hex digits, a dot, a digit.
bool isHashedName(const char* name) {
    int i = 0;
    for (; i < 8; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return name[i] == '.' && name[i + 1] >= '0' && name[i + 1] <= '9';
}

// Whether the folder can answer lookups by subject: it holds at least one hashed name.
bool isHashedFolder(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder) {
        return false;
    }
    while (const dirent* entry = ::readdir(folder.get())) {
        if (isHashedName(entry->d_name)) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<X509_STORE> readStore(const TrustSources& sources) {
    std::shared_ptr<X509_STORE> store(X509_STORE_new(), X509_STORE_free);
    if (!store) {
        throw std::bad_alloc();
    }
    // A hashed folder (Debian keeps the bundle's certificates in one) is searched by subject only
    // when a handshake asks for an issuer, so a call opens the one or two files of its chain instead
    // of parsing every certificate of the bundle first. The bundle is read only without such a folder.
    bool folderUsed = isHashedFolder(sources.systemDirectory) &&
                      X509_STORE_load_path(store.get(), sources.systemDirectory.c_str()) == 1;
    ERR_clear_error();
    if (!folderUsed && !sources.systemBundle.empty() &&
        X509_STORE_load_file(store.get(), sources.systemBundle.c_str()) != 1) {
        ERR_clear_error();
        throw TrustSourceError("Não foi possível ler os certificados confiáveis do sistema (" +
                               sources.systemBundle + ")");
    }
    if (!sources.extraFile.empty() && X509_STORE_load_file(store.get(), sources.extraFile.c_str()) != 1) {
        ERR_clear_error();
        throw TrustSourceError("Não foi possível ler os certificados de KESTREL32_CA_FILE (" +
                               sources.extraFile + ")");
    }
    // As libcurl sets up its own store: an intermediate authority placed among the trusted ones
    // is enough to accept a chain.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

struct Cache {
    std::mutex mutex;
    TrustSources sources;
    Stamps stamps;
    TrustedAuthorities authorities;
    std::uint64_t reads = 0;
};

bool sameSources(const TrustSources& a, const TrustSources& b) {
    return std::tie(a.systemBundle, a.systemDirectory, a.extraFile) ==
           std::tie(b.systemBundle, b.systemDirectory, b.extraFile);
}

}  // namespace

TrustedAuthorities trustedAuthorities(const TrustSources& sources) {
    static Cache cache;
    // Stamped before reading: a file replaced between the two leaves an old stamp beside the new
    // store, which only costs one more read. The other order could keep an old store under a new
    // stamp.
    Stamps stamps{stampOf(sources.systemBundle), stampOf(sources.extraFile)};
    std::lock_guard lock(cache.mutex);
    if (cache.authorities.store && sameSources(cache.sources, sources) && cache.stamps == stamps) {
        return cache.authorities;
    }
    // When readStore throws, nothing has been assigned or counted yet, so the earlier store, paths
    // and stamps stay together. Callers still holding the earlier store keep it alive through
    // their shared_ptr.
    cache.authorities = {readStore(sources), ++cache.reads};
    cache.sources = sources;
    cache.stamps = stamps;
    return cache.authorities;
}

}  // namespace kestrel
