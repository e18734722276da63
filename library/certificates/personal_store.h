// The current user's personal ("MY") store of this platform: the store folder on Linux
// (folder_store.h, read again only when it changed: unchanged_folder_store.h), the system store
// through CryptoAPI on Windows (windows_store.h).
#pragma once

#include <memory>

#include "certificates/certificate_store.h"

namespace kestrel::certificates {

// Throws StoreError when the store cannot be found or opened.
std::unique_ptr<CertificateStore> openPersonalStore();

}  // namespace kestrel::certificates
