#include "certificates/pkcs12_import.h"

#include <optional>

#include <openssl/crypto.h>

#include "certificates/pkcs12_file.h"
#include "certificates/store_error.h"
#include "system/bounded_file.h"

namespace kestrel::certificates {

namespace {

// A PKCS#12 file is a few KB; a FIFO, a device or a file beyond 4 MB is refused unread.
std::string readWholeFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes;
    try {
        bytes = system::readBoundedFile(file, system::kCertificateFileLimit);
    } catch (const system::BoundedFileError& refused) {
        throw StoreError(refused.what());
    }
    if (!bytes) {
        throw StoreError("Não foi possível abrir o arquivo '" + file.string() + "'.");
    }
    return std::move(*bytes);
}

}  // namespace

std::size_t importPkcs12File(FolderStore& store, const std::filesystem::path& file,
                             const std::string& password) {
    std::string bytes = readWholeFile(file);
    Pkcs12Contents contents = readPkcs12(bytes, password);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return store.add(*contents.certificate, contents.chain, contents.privateKey.get());
}

}  // namespace kestrel::certificates
