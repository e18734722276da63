#include "certificates/folder_store.h"
#include "certificates/personal_store.h"
#include "certificates/store_location.h"

namespace kestrel::certificates {

std::unique_ptr<CertificateStore> openPersonalStore() {
    return std::make_unique<FolderStore>(userStoreLocation());
}

}  // namespace kestrel::certificates
