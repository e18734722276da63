#include "certificates/personal_store.h"
#include "certificates/store_location.h"
#include "certificates/token_store.h"
#include "certificates/unchanged_folder_store.h"

namespace kestrel::certificates {

// The store folder's rows first, then the tokens' rows.
std::unique_ptr<CertificateStore> openPersonalStore() {
    return std::make_unique<RowsThenRows>(std::make_unique<UnchangedFolderStore>(userStoreLocation()),
                                          std::make_unique<TokenStore>(processTokenKeys()));
}

TokenLogin* personalStoreTokenLogin() {
    return &processTokenKeys();
}

}  // namespace kestrel::certificates
