// The client certificates as the library numbers them: the store folder's entries first (row 0 on),
// then the certificates on tokens (smart cards and USB tokens), so a folder row keeps its number
// whether a token is plugged in or not. kestrel certificados listar and kestrel diagnosticar read
// them here, with the library's own readers, so their row numbers are the ones of --certificado N,
// of a host's index and of DefCertificado.res.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <openssl/x509.h>

#include "certificates/folder_store.h"
#include "certificates/token_keys.h"

namespace kestrel::cli {

// One row, whichever kind it is.
struct CertificateRowView {
    const X509* certificate = nullptr;                        // never null
    bool hasPrivateKey = false;                               // a token row always has its key
    std::string keyProblem;                                   // why the folder store refuses the key
    const certificates::TokenIdentity* token = nullptr;       // set for a token row
    const certificates::TokenCertificate* onToken = nullptr;  // set for a token row
};

struct CertificateRows {
    std::vector<certificates::StoredCertificate> folder;
    std::vector<certificates::TokenCertificate> tokens;
    std::vector<certificates::UnusableModule> unusableModules;

    std::size_t size() const { return folder.size() + tokens.size(); }
    CertificateRowView row(std::size_t number) const;
    // The row of the token certificate with token's serial and key ID (DefCertificado.res keeps
    // them for a token row); nullopt when no such certificate is listed now.
    std::optional<std::size_t> rowOfToken(const certificates::TokenIdentity& token) const;
};

// Reads both sources. Throws what the folder store throws (StoreError) when the folder cannot be
// used; a token or module that cannot be read only lists nothing (and shows in unusableModules).
CertificateRows readCertificateRows(const certificates::FolderStore& store, certificates::TokenKeys& tokens);

// Where a row is, for the listing: "repositório", or "token «label» (série S)".
std::string rowPlace(const CertificateRowView& row);

// "há 3 certificados (2 no repositório, 1 em token)": how many rows there are, for a row number
// that names none.
std::string rowCountText(const CertificateRows& rows);

}  // namespace kestrel::cli
