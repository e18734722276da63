#include "certificates/personal_store.h"
#include "certificates/store_location.h"
#include "certificates/unchanged_folder_store.h"

namespace kestrel::certificates {

std::unique_ptr<CertificateStore> openPersonalStore() {
    return std::make_unique<UnchangedFolderStore>(userStoreLocation());
}

}  // namespace kestrel::certificates
