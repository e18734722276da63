/*
 * Keeps one small record file per batch hash and ambiente, plus a lock file for the same pair.
 * save stamps the entry and hands its text to replaceFile. find reads that file back and accepts
 * it only if it parses and carries the hash asked for. Neither of them takes the Lock, so a caller
 * that looks up, acts and saves must hold one across the whole sequence.
 */
#include "journal_store.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <kestrel/file_replacement.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

namespace kestrel::cli {
namespace {

namespace fs = std::filesystem;

constexpr off_t kLargestRecord = 64 * 1024;

// Reads errno, so call it straight after the system call that failed.
std::string failure(const std::string& what, const fs::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

fs::path defaultFolder() {
    if (const char* chosen = std::getenv("KESTREL_ENVIOS"); chosen && *chosen) {
        return chosen;
    }
    // A relative XDG_STATE_HOME is ignored, as the XDG rules ask; KESTREL_ENVIOS is taken as
    // written, even when relative.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
        return fs::path(state) / "kestrel" / "envios";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "state" / "kestrel" / "envios";
}

}  // namespace

JournalStore::JournalStore() : JournalStore(defaultFolder()) {}

JournalStore::JournalStore(fs::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    fs::create_directories(folder_, error);
    if (error) {
        throw std::runtime_error("não foi possível criar " + folder_.string() + ": " + error.message());
    }
    struct stat status {};
    // lstat examines the name itself, so a symbolic link standing in the folder's place is refused
    // even when it leads to a folder.
    if (::lstat(folder_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        throw std::runtime_error(folder_.string() + " não é uma pasta");
    }
    if (status.st_uid != ::getuid()) {
        throw std::runtime_error("a pasta de envios " + folder_.string() + " pertence a outro usuário");
    }
    // Group and other bits only: 0755 & 0077 is 0055, so the folder is tightened to 0700, while a
    // 0700 folder is left alone.
    if ((status.st_mode & 0077) != 0 && ::chmod(folder_.c_str(), 0700) != 0) {
        throw std::runtime_error(failure("não foi possível proteger", folder_));
    }
}

fs::path JournalStore::fileOf(const std::string& hash, int ambiente) const {
    return folder_ / (hash + "-" + std::to_string(ambiente) + ".envio");
}

std::optional<JournalEntry> JournalStore::find(const std::string& hash, int ambiente) const {
    const auto path = fileOf(hash, ambiente);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        // Only a missing file means "never recorded". Any other error must throw, or the caller
        // would take an unreadable record for none and might send the batch again.
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throw std::runtime_error(failure("não foi possível ler o registro", path));
    }
    struct stat status {};
    std::string bytes;
    // Checked on the open descriptor, so the file measured is the file read. One that is too large
    // or not regular leaves bytes empty.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestRecord) {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        const auto got = ::read(descriptor, bytes.data(), bytes.size());
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    ::close(descriptor);
    auto entry = parseEntry(bytes);
    // Comparing the hash stops a record copied under another batch's name from answering for that
    // batch.
    if (!entry || entry->hash != hash) {
        throw std::runtime_error("registro de envio ilegível: " + path.string() +
                                 "; confira no Portal GNRE se o lote foi recebido antes de apagá-lo");
    }
    return entry;
}

void JournalStore::save(JournalEntry entry) const {
    entry.updated = utcNow();
    const auto target = fileOf(entry.hash, entry.ambiente);
    try {
        files::replaceFile(target, serializeEntry(entry), files::FileAccess::OwnerOnly);
    } catch (const std::system_error& reason) {
        throw std::runtime_error("não foi possível gravar o registro " + target.string() + ": " +
                                 reason.code().message());
    }
}

// The lock has its own file because save replaces the record: a lock on the old record's inode
// would not stop a run that opens the new one.
JournalStore::Lock::Lock(const JournalStore& store, const std::string& hash, int ambiente) {
    const auto path = store.folder_ / (hash + "-" + std::to_string(ambiente) + ".trava");
    descriptor_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor_ < 0) {
        throw std::runtime_error(failure("não foi possível abrir", path));
    }
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor_);
        // The destructor does not run when the constructor throws, so the descriptor is closed by
        // hand here.
        descriptor_ = -1;
        throw std::runtime_error(
            "outro kestrel enviar está tratando este mesmo lote agora; espere ele terminar");
    }
}

JournalStore::Lock::~Lock() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // releases the lock
    }
}

std::string sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("falha ao calcular o SHA-256 do lote");
    }
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0xA7 becomes "a7", and 32 bytes make 64 characters.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

}  // namespace kestrel::cli
