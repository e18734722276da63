// The personal store as a folder: one PEM file per certificate (the certificate, its chain and,
// when present, its private key), listed in import order.
//
// Entry files are named with an eight-digit sequence number ("00000007.pem"), so sorting the names
// gives the import order and removing an entry leaves the others' order as it was. The folder is
// created owner-only (0700) and entries are written owner-only (0600). Like ssh, the store refuses
// to use a key from a file that other users can read; that certificate stays listed, without a key,
// and the reason travels with it. The same goes for an entry that others can write or that belongs
// to another user (root aside): whoever can change it chooses the certificate of its row. A store
// folder owned by another user or writable by anyone is refused whole (StoreError); one writable by
// its group is used with a warning that says how to fix it.
//
// An entry is read without ever waiting (a FIFO in its place) and only up to 4 MB.
//
// An entry that cannot be read at all (damaged, not a certificate, unreadable) is skipped with a
// warning naming its file, so one bad file never disables the others. Rows count the readable
// entries only, in import order: the rows after a bad entry move up by one while it is there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "certificates/certificate_store.h"
#include "certificates/openssl_handles.h"

namespace kestrel::certificates {

// One entry of the folder as the CLI and the store itself see it.
struct StoredCertificate {
    std::filesystem::path file;       // where the entry lives
    X509Ptr certificate;              // never null
    std::string certificateChainPem;  // the certificate first, then the chain that came with it
    std::string privateKeyPem;        // the certificate's key; empty when there is none or it is refused
    std::string keyProblem;           // why a key kept in the entry is not used; empty otherwise

    bool hasPrivateKey() const { return !privateKeyPem.empty(); }
};

class FolderStore final : public CertificateStore {
public:
    // Told about each entry that is skipped (Portuguese, names the file).
    using WarningSink = std::function<void(const std::string& warning)>;

    // Warnings go to standard error as the library's ("kestrel32: aviso: ...") unless a sink is given.
    explicit FolderStore(std::filesystem::path folder, WarningSink warn = {});

    const std::filesystem::path& folder() const { return folder_; }

    // The readable entries, row by row. A missing folder is an empty store.
    std::vector<StoredCertificate> enumerate() const;

    // The entries as the library's certificates: the dialog's fields and, for an entry with a
    // usable key, its PEM text as the credential (certificates/pem_credential.h).
    std::vector<Certificate> certificates() const override;

    // Every entry file in import order, readable or not, without reading them.
    std::vector<std::filesystem::path> entryFiles() const;

    // Adds a certificate after the last row and returns its row. The entry appears whole or not at
    // all: it is written to a hidden file first and linked under its name once complete. A
    // certificate that is already in the store is refused.
    std::size_t add(const X509& certificate, const std::vector<X509Ptr>& chain, EVP_PKEY* privateKey);

    // Removes the entry of a row (as enumerate() counts them); the rows after it move up by one.
    // Returns the file removed.
    std::filesystem::path remove(std::size_t row);

private:
    // Throws StoreError for a folder owned by another user or writable by anyone; warns for one
    // that its group can write.
    void checkFolderTrust() const;

    std::filesystem::path folder_;
    WarningSink warn_;
};

}  // namespace kestrel::certificates
