/*
 * Keeps personal certificates as PEM files in one folder and turns them into the numbered rows
 * that callers use. Reading goes from entryFiles, which checks the folder's owner and permissions
 * and sorts the names, through enumerate, which loads each file with loadEntry, to certificates,
 * which builds the library's handles. add and remove call enumerate themselves, so their row
 * numbers come from the folder as it is at that moment. Nothing is cached between calls: the files
 * are the state, and add relies on link refusing a taken name rather than on a lock.
 */
#include "certificates/folder_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "certificates/certificate_fields.h"
#include "certificates/pem_credential.h"
#include "certificates/pem_entry.h"
#include "certificates/store_error.h"

namespace kestrel::certificates {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEntryExtension = ".pem";
// The zero padding makes the plain name sort in entryFiles agree with numeric order: without it
// "10.pem" would sort before "9.pem".
constexpr int kSequenceDigits = 8;
constexpr int kNameAttempts = 100;  // bounded retries when another import takes the same name
// A certificate with its chain and key is a few KB; nothing near this is an entry.
constexpr std::size_t kLargestEntry = 4 * 1024 * 1024;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

// The leading dot rule keeps the hidden files of writeHiddenFile out of the rows while an import
// is still writing them.
bool isEntryName(const fs::path& name) {
    const std::string text = name.string();
    return !text.empty() && text.front() != '.' && name.extension() == kEntryExtension;
}

// Reads the leading digits of the name and stops at the first other character: "00000007.pem"
// gives 7, "12abc.pem" gives 12 and "abc.pem" gives 0, so a file named by hand does no harm to the
// numbering in add.
unsigned long sequenceOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    unsigned long value = 0;
    for (char c : stem) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

std::string entryName(unsigned long sequence) {
    char name[32];
    std::snprintf(name, sizeof name, "%0*lu.pem", kSequenceDigits, sequence);
    return name;
}

struct FileContents {
    std::string text;
    mode_t mode = 0;
    uid_t owner = 0;
};

// The mask drops the file type bits, so a regular file's 0100644 is shown as "0644", the form
// chmod takes.
std::string permissionsText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The user whose files the store trusts, and root, who can change any file anyway (as ssh).
bool trustedOwner(uid_t owner) {
    return owner == ::geteuid() || owner == 0;
}

// Never waits (O_NONBLOCK: a FIFO put in the entry's place) and never reads past kLargestEntry.
FileContents readEntryFile(const fs::path& file) {
    // O_NOFOLLOW makes the open fail when the entry itself is a symbolic link. is_regular_file in
    // entryFiles does follow links, so such an entry is listed there and then skipped by enumerate
    // with a warning.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        throw StoreError("Não foi possível ler o certificado " + quoted(file) + ": " + systemReason(errno));
    }
    FileContents contents;
    struct stat status {};
    // Asks the open descriptor, not the path, so the mode and owner judged later belong to the
    // very file whose bytes are read, even if the name is replaced meanwhile.
    bool ok = ::fstat(fd, &status) == 0;
    contents.mode = status.st_mode;
    contents.owner = status.st_uid;
    if (ok && (!S_ISREG(status.st_mode) || static_cast<unsigned long long>(status.st_size) > kLargestEntry)) {
        ::close(fd);
        throw StoreError(quoted(file) + (S_ISREG(status.st_mode) ? " tem mais de 4 MB e não é um certificado."
                                                                 : " não é um arquivo comum."));
    }
    char buffer[4096];
    ssize_t count = 0;
    // The text may pass the limit by at most one buffer, which is how the check after the loop
    // notices a file that grew after fstat. A read interrupted by a signal (EINTR) matches neither
    // branch and is simply tried again.
    while (ok && contents.text.size() <= kLargestEntry && (count = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno != EINTR) {
            ok = false;
        } else if (count > 0) {
            contents.text.append(buffer, static_cast<std::size_t>(count));
        }
    }
    // Saved before close, which may overwrite errno.
    int error = errno;
    ::close(fd);
    if (!ok) {
        throw StoreError("Não foi possível ler o certificado " + quoted(file) + ": " + systemReason(error));
    }
    if (contents.text.size() > kLargestEntry) {
        throw StoreError(quoted(file) + " tem mais de 4 MB e não é um certificado.");
    }
    return contents;
}

// Why an entry that others could have written is not used; empty when only its owner could.
// Whoever can change an entry decides which certificate its row presents.
std::string untrustedEntry(const fs::path& file, const FileContents& contents) {
    if (!trustedOwner(contents.owner)) {
        return "O certificado em " + quoted(file) + " pertence a outro usuário (uid " +
               std::to_string(contents.owner) + ") e por isso não é usado. Importe-o de novo com: kestrel " +
               "certificados importar";
    }
    // Looks at write permission alone: 0664 is refused here, while 0644 passes and matters only if
    // the file holds a key, which loadEntry checks through keyExposed.
    if ((contents.mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "O certificado em " + quoted(file) + " pode ser alterado por outros usuários (permissões " +
               permissionsText(contents.mode) + ") e por isso não é usado. Corrija com: chmod 600 " +
               quoted(file);
    }
    return {};
}

// parseEntry sees only the text, so its error is rethrown with the file name added; the user needs
// it to find the bad entry.
PemEntry parseNamedEntry(const fs::path& file, std::string_view text, bool withKey) {
    try {
        return parseEntry(text, withKey);
    } catch (const StoreError& error) {
        throw StoreError(std::string(error.what()) + " Arquivo: " + quoted(file) + ".");
    }
}

StoredCertificate loadEntry(const fs::path& file) {
    FileContents contents = readEntryFile(file);
    const std::string untrusted = untrustedEntry(file, contents);
    const bool keyInFile = hasPrivateKeyBlock(contents.text);
    // Any group or other permission bit counts, but only when there is a key: a 0644 file with
    // just a certificate is fine, and the same file with a key is listed without it.
    const bool keyExposed = keyInFile && (contents.mode & (S_IRWXG | S_IRWXO)) != 0;
    // The key is requested from the parser only if it may be used, so a refused key is never
    // decoded.
    PemEntry entry = parseNamedEntry(file, contents.text, keyInFile && !keyExposed && untrusted.empty());
    OPENSSL_cleanse(contents.text.data(), contents.text.size());

    StoredCertificate stored;
    stored.file = file;
    stored.certificateChainPem = encodeCertificateChain(*entry.certificate, entry.chain);
    // One reason is kept, and the untrusted entry comes first: a 0666 file with a key is reported
    // as changeable by others, not as readable.
    if (!untrusted.empty()) {
        stored.keyProblem = untrusted;  // listed in its row, so the rows after it keep theirs
    } else if (keyExposed) {
        stored.keyProblem = "A chave privada em " + quoted(file) +
                            " pode ser acessada por outros usuários (permissões " +
                            permissionsText(contents.mode) +
                            ") e por isso não é usada. Corrija com: chmod 600 " + quoted(file);
    } else if (entry.privateKey &&
               X509_check_private_key(entry.certificate.get(), entry.privateKey.get()) != 1) {
        takeOpenSslError();
        stored.keyProblem = "A chave privada em " + quoted(file) + " não corresponde ao certificado.";
    } else if (entry.privateKey) {
        // The only place that fills privateKeyPem. In the other branches it stays empty, which is
        // what makes hasPrivateKey() false for a refused key.
        stored.privateKeyPem = encodePrivateKey(*entry.privateKey);
    }
    // Moved last because the chain encoding and the key check above still read entry.certificate.
    stored.certificate = std::move(entry.certificate);
    return stored;
}

// An error from creating the parents is not reported here, since mkdir then fails and gives its
// own reason. A folder that already exists keeps its permissions; checkFolderTrust judges them
// later.
void makeOwnerOnlyFolder(const fs::path& folder) {
    std::error_code error;
    if (folder.has_parent_path()) {
        fs::create_directories(folder.parent_path(), error);
    }
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        throw StoreError("Não foi possível criar o repositório de certificados " + quoted(folder) + ": " +
                         systemReason(errno));
    }
}

// Writes text to a new hidden owner-only file in folder and returns its path.
fs::path writeHiddenFile(const fs::path& folder, const std::string& text) {
    // mkstemp replaces the X characters in place, so pattern holds the real path afterwards and is
    // what gets returned.
    std::string pattern = (folder / ".import-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw StoreError("Não foi possível gravar no repositório " + quoted(folder) + ": " +
                         systemReason(errno));
    }
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    std::size_t written = 0;
    // write may take fewer bytes than it was given, so each round continues from written until the
    // whole text is out.
    while (ok && written < text.size()) {
        ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno != EINTR) {
            ok = false;
        } else if (count > 0) {
            written += static_cast<std::size_t>(count);
        }
    }
    // The contents reach the disk before add links the final name, so a crash should not leave a
    // numbered entry with missing data.
    ok = ok && ::fsync(fd) == 0;
    int error = errno;
    // close stands on the left so that it runs even when an earlier step failed; the other order
    // would leak the descriptor.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(pattern.c_str());
        throw StoreError("Não foi possível gravar no repositório " + quoted(folder) + ": " +
                         systemReason(error));
    }
    return pattern;
}

// Flushes the folder itself, because syncing a file does not make its name, or the removal of its
// name, durable. It is best effort: by then the change has been made, so a failure is not
// reported.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

FolderStore::FolderStore(fs::path folder, WarningSink warn)
    : folder_(std::move(folder)), warn_(std::move(warn)) {
    // Guarantees that warn_ can be called without a test elsewhere; calling an empty std::function
    // throws.
    if (!warn_) {
        warn_ = [](const std::string& warning) {
            std::fprintf(stderr, "kestrel32: aviso: %s\n", warning.c_str());
        };
    }
}

// A store that others can change is refused as a whole, as ssh refuses such a folder: an entry
// added, removed or renamed there changes which certificate every later row means. A folder that
// its group can change is used, with a warning that says how to close it.
void FolderStore::checkFolderTrust() const {
    struct stat status {};
    if (::stat(folder_.c_str(), &status) != 0) {
        return;
    }
    const std::string why = "; quem pode alterá-lo escolhe o certificado de cada linha.";
    if (!trustedOwner(status.st_uid)) {
        throw StoreError("O repositório de certificados " + quoted(folder_) +
                         " pertence a outro usuário (uid " + std::to_string(status.st_uid) +
                         ") e por isso não é usado" + why);
    }
    const std::string fix = " Corrija com: chmod 700 " + quoted(folder_);
    // Checked before the group bit, so 0777 is refused while 0775 only brings the warning below.
    if ((status.st_mode & S_IWOTH) != 0) {
        throw StoreError("O repositório de certificados " + quoted(folder_) +
                         " pode ser alterado por qualquer usuário (permissões " +
                         permissionsText(status.st_mode) + ") e por isso não é usado" + why + fix);
    }
    if ((status.st_mode & S_IWGRP) != 0) {
        warn_("o repositório de certificados " + quoted(folder_) +
              " pode ser alterado pelo grupo (permissões " + permissionsText(status.st_mode) + ")" + why +
              fix);
    }
}

std::vector<fs::path> FolderStore::entryFiles() const {
    std::vector<fs::path> files;
    std::error_code error;
    if (!fs::exists(folder_, error)) {
        return files;
    }
    checkFolderTrust();
    fs::directory_iterator it(folder_, error);
    // The error_code forms report a failure through error instead of throwing. The loop ends on
    // it, and the test below then discards the partial list, since missing files would shift the
    // rows.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (isEntryName(it->path().filename()) && it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    if (error) {
        throw StoreError("Não foi possível abrir o repositório de certificados " + quoted(folder_) + ": " +
                         error.message());
    }
    // Directory iteration has no defined order. All paths share the same folder, so the sort
    // compares file names and yields import order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<StoredCertificate> FolderStore::enumerate() const {
    std::vector<StoredCertificate> certificates;
    for (const fs::path& file : entryFiles()) {
        // The try is inside the loop so that one StoreError costs one entry. With three files and
        // the second unreadable, the third becomes row 1.
        try {
            certificates.push_back(loadEntry(file));
        } catch (const StoreError& error) {
            warn_("entrada ignorada no repositório de certificados: " + std::string(error.what()) +
                  " Os certificados seguintes sobem uma linha enquanto ela estiver lá.");
        }
    }
    return certificates;
}

std::vector<Certificate> FolderStore::certificates() const {
    std::vector<Certificate> handles;
    for (StoredCertificate& stored : enumerate()) {
        // Read before the key text is moved into the credential, because hasPrivateKey() looks at
        // that text and the answer is still needed for the handle below.
        const bool withKey = stored.hasPrivateKey();
        std::shared_ptr<const ClientCredential> credential;
        if (withKey) {
            credential = std::make_shared<const ClientCredential>(ClientCredential{
                std::move(stored.certificateChainPem), std::move(stored.privateKeyPem), std::nullopt});
        }
        // Entries without a usable key get a handle too, with a null credential, so row r here is
        // row r of enumerate().
        handles.emplace_back(readCertificateFields(*stored.certificate), withKey, std::move(credential),
                             std::move(stored.keyProblem));
    }
    return handles;
}

std::size_t FolderStore::add(const X509& certificate, const std::vector<X509Ptr>& chain,
                             EVP_PKEY* privateKey) {
    makeOwnerOnlyFolder(folder_);
    std::vector<fs::path> files = entryFiles();
    unsigned long lastSequence = 0;
    // Goes over the files rather than the readable entries, so a damaged one still holds its
    // number. With 1, 2 and 5 in the folder the first name tried is 00000006.pem; gaps are not
    // filled, which keeps the new entry last.
    for (const fs::path& file : files) {
        lastSequence = std::max(lastSequence, sequenceOf(file.filename()));
    }
    std::vector<StoredCertificate> existing = enumerate();
    for (std::size_t row = 0; row < existing.size(); ++row) {
        if (X509_cmp(existing[row].certificate.get(), &certificate) == 0) {
            throw StoreError("Este certificado já está no repositório (linha " + std::to_string(row) + ").");
        }
    }

    std::string text = encodeEntry(certificate, chain, privateKey);
    fs::path hidden = writeHiddenFile(folder_, text);
    OPENSSL_cleanse(text.data(), text.size());
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        fs::path target = folder_ / entryName(lastSequence + static_cast<unsigned long>(attempt));
        // link fails with EEXIST when the name is taken, where rename would silently replace the
        // other entry. With a last sequence of 7, a simultaneous import that took 8 makes this one
        // try 9, and so on up to 107.
        if (::link(hidden.c_str(), target.c_str()) == 0) {
            ::unlink(hidden.c_str());
            syncFolder(folder_);
            // The row is found by listing again, since it cannot be derived from the file number:
            // gaps and skipped entries do not count. Readable files 1 and 5 plus the new 6 give
            // row 2.
            existing = enumerate();
            auto added = std::find_if(existing.begin(), existing.end(),
                                      [&](const StoredCertificate& entry) { return entry.file == target; });
            return static_cast<std::size_t>(added - existing.begin());
        }
        if (errno != EEXIST) {
            // Keeps the reason link failed, which the unlink below could overwrite.
            int error = errno;
            ::unlink(hidden.c_str());
            throw StoreError("Não foi possível gravar no repositório " + quoted(folder_) + ": " +
                             systemReason(error));
        }
    }
    ::unlink(hidden.c_str());
    throw StoreError("Não foi possível escolher um nome para o certificado no repositório " +
                     quoted(folder_) + ".");
}

fs::path FolderStore::remove(std::size_t row) {
    // Rows are counted afresh and include entries whose key is refused, so those can be removed
    // too. A skipped entry has no row and cannot be reached this way.
    std::vector<StoredCertificate> entries = enumerate();
    if (row >= entries.size()) {
        throw StoreError("Não existe certificado na linha " + std::to_string(row) + " (o repositório tem " +
                         std::to_string(entries.size()) + ").");
    }
    const fs::path file = entries[row].file;
    if (::unlink(file.c_str()) != 0) {
        throw StoreError("Não foi possível remover " + quoted(file) + ": " + systemReason(errno));
    }
    syncFolder(folder_);
    return file;
}

}  // namespace kestrel::certificates
