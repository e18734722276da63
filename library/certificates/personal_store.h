// The current user's personal ("MY") store of this platform: the store folder on Linux
// (folder_store.h, read again only when it changed: unchanged_folder_store.h) followed by the rows of
// the tokens (token_store.h), the system store
// through CryptoAPI on Windows (windows_store.h).
#pragma once

#include <memory>

#include "certificates/certificate_store.h"
#include "certificates/token_login.h"

namespace kestrel::certificates {

// Throws StoreError when the store cannot be found or opened.
std::unique_ptr<CertificateStore> openPersonalStore();

// The login of the store's token rows (the process's tokens); null where the store has none (Windows:
// a token's certificate is in "MY" and its driver asks for the PIN).
TokenLogin* personalStoreTokenLogin();

}  // namespace kestrel::certificates
