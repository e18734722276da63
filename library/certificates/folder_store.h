// The personal store as a folder: one PEM file per certificate (the certificate, its chain and,
// when present, its private key), listed in import order.
//
// Entry files are named with an eight-digit sequence number ("00000007.pem"), so sorting the names
// gives the import order and removing an entry leaves the others' order as it was. The folder is
// created owner-only (0700) and entries are written owner-only (0600). Like ssh, the store refuses
// to use a key from a file that other users can read; that certificate stays listed, without a key,
// and the reason travels with it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "certificates/certificate_store.h"

namespace kestrel::certificates {

class FolderStore final : public CertificateStore {
public:
    explicit FolderStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // A missing folder is an empty store.
    std::vector<StoredCertificate> enumerate() const override;

    // The entry files, row by row, without reading them.
    std::vector<std::filesystem::path> entryFiles() const;

    // Adds a certificate after the last row and returns its row. The entry appears whole or not at
    // all: it is written to a hidden file first and linked under its name once complete. A
    // certificate that is already in the store is refused.
    std::size_t add(const X509& certificate, const std::vector<X509Ptr>& chain, EVP_PKEY* privateKey);

    // Removes the entry of a row; the rows after it move up by one.
    void remove(std::size_t row);

private:
    std::filesystem::path folder_;
};

}  // namespace kestrel::certificates
