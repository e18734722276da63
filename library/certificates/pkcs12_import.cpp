#include "certificates/pkcs12_import.h"

#include <fstream>
#include <iterator>

#include <openssl/crypto.h>

#include "certificates/pkcs12_file.h"
#include "certificates/store_error.h"

namespace kestrel::certificates {

namespace {

std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw StoreError("Não foi possível abrir o arquivo '" + file.string() + "'.");
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw StoreError("Não foi possível ler o arquivo '" + file.string() + "'.");
    }
    return bytes;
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
