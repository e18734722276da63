/*
 * Turns the certificates found on tokens into rows of the same kind as the folder's, and joins two
 * row sources into one numbered list. A token row carries the public chain and the token's
 * identity instead of a private key, so listing needs no login. Row numbers are positions in the
 * joined list, so the order of the sources decides them.
 */
#include "certificates/token_store.h"

#include <openssl/pem.h>

#include <exception>

#include "certificates/certificate_fields.h"
#include "certificates/pem_credential.h"

namespace kestrel::certificates {

namespace {

std::string pemOf(X509* certificate) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), certificate) != 1) {
        return {};
    }
    // The memory belongs to the BIO, so it is copied into the string before the BIO is freed.
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

Certificate rowOf(const TokenCertificate& found) {
    auto credential = std::make_shared<ClientCredential>();
    credential->certificateChainPem = pemOf(found.certificate.get());
    for (const X509Ptr& link : found.chain) {
        // The chain is nearest issuer first, so appending keeps the leaf-to-issuer order that TLS
        // sends.
        credential->certificateChainPem += pemOf(link.get());
    }
    credential->tokenKey = found.identity;
    return Certificate(readCertificateFields(*found.certificate), true, std::move(credential),
                       found.identity);
}

}  // namespace

std::vector<TokenCertificate> tokenRows(TokenKeys& tokens) {
    std::vector<TokenCertificate> rows;
    for (TokenCertificate& found : tokens.certificates()) {
        if (found.keyPresent) {  // a certificate without its key cannot authenticate: no row
            rows.push_back(std::move(found));
        }
    }
    return rows;
}

std::vector<Certificate> TokenStore::certificates() const {
    std::vector<Certificate> rows;
    for (const TokenCertificate& found : tokenRows(tokens_)) {
        rows.push_back(rowOf(found));
    }
    return rows;
}

std::vector<Certificate> RowsThenRows::certificates() const {
    std::vector<Certificate> rows = first_->certificates();
    for (Certificate& row : second_->certificates()) {
        rows.push_back(std::move(row));
    }
    return rows;
}

// Leaves the second source unasked when the first already holds the row. With two rows in the
// first, row 1 returns at once, while row 3 asks the second for its row 1. The subtraction cannot
// wrap, because row is at least rows.size() there. A row past the end of both gives a list too
// short to hold it.
std::vector<Certificate> RowsThenRows::certificatesThrough(std::size_t row) const {
    std::vector<Certificate> rows = first_->certificates();
    if (row < rows.size()) {
        return rows;
    }
    for (Certificate& later : second_->certificatesThrough(row - rows.size())) {
        rows.push_back(std::move(later));
    }
    return rows;
}

}  // namespace kestrel::certificates
