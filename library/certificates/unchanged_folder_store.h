// The store folder as the library reads it before every call: the entries are read and parsed
// again only when the folder changed since the last reading in this process (an entry added,
// removed, rewritten, or its permissions or owner changed). A host sending many batches then
// pays one listing of the folder per call instead of reading every key again.
#pragma once

#include <filesystem>
#include <vector>

#include "certificates/certificate_store.h"

namespace kestrel::certificates {

class UnchangedFolderStore final : public CertificateStore {
public:
    explicit UnchangedFolderStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // What FolderStore(folder).certificates() gives; the last reading's when nothing changed.
    std::vector<Certificate> certificates() const override;

private:
    std::filesystem::path folder_;
};

}  // namespace kestrel::certificates
