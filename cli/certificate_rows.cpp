/*
 * Joins the folder's certificates and the tokens' into one numbering, folder first.
 * readCertificateRows takes the snapshot; row and rowOfToken convert between the joint number and
 * a position in either vector, and the text helpers word a row's place and the counts.
 */
#include "certificate_rows.h"

#include "certificates/token_login.h"
#include "certificates/token_store.h"

namespace kestrel::cli {

CertificateRowView CertificateRows::row(std::size_t number) const {
    if (number < folder.size()) {
        const certificates::StoredCertificate& entry = folder[number];
        return {entry.certificate.get(), entry.hasPrivateKey(), entry.keyProblem, nullptr, nullptr};
    }
    // With two folder rows, row 3 is tokens[1]. A number past the end makes at throw
    // std::out_of_range. The view holds pointers into these vectors, so it must not outlive them
    // or a change to them.
    const certificates::TokenCertificate& found = tokens.at(number - folder.size());
    return {found.certificate.get(), true, "", &found.identity, &found};
}

std::optional<std::size_t> CertificateRows::rowOfToken(const certificates::TokenIdentity& token) const {
    for (std::size_t index = 0; index < tokens.size(); ++index) {
        if (tokens[index].identity.sameRowAs(token)) {
            // The inverse of row: token position 1 after two folder rows gives 3.
            return folder.size() + index;
        }
    }
    return std::nullopt;
}

CertificateRows readCertificateRows(const certificates::FolderStore& store, certificates::TokenKeys& tokens) {
    CertificateRows rows;
    rows.folder = store.enumerate();
    rows.tokens = certificates::tokenRows(tokens);
    rows.unusableModules = tokens.unusableModules();
    return rows;
}

std::string rowPlace(const CertificateRowView& row) {
    return row.token ? "token " + certificates::tokenName(*row.token) : "repositório";
}

std::string rowCountText(const CertificateRows& rows) {
    const std::size_t total = rows.size();
    if (total == 0) {
        return "não há certificado nenhum";
    }
    const std::string text =
        total == 1 ? "há 1 certificado" : "há " + std::to_string(total) + " certificados";
    return text + " (" + std::to_string(rows.folder.size()) + " no repositório, " +
           std::to_string(rows.tokens.size()) + " em token)";
}

}  // namespace kestrel::cli
