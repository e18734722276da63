// Importing a PKCS#12 file (.pfx/.p12) into the personal store, as importing into the Windows store.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "certificates/folder_store.h"

namespace kestrel::certificates {

// Adds the file's certificate, chain and private key after the store's last row and returns the
// new row. Nothing is added when the file cannot be read, the password is wrong or the
// certificate is already in the store (StoreError with the reason).
std::size_t importPkcs12File(FolderStore& store, const std::filesystem::path& file,
                             const std::string& password);

}  // namespace kestrel::certificates
