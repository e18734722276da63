// The simulator's state folder: its test CA, its server certificate and the batches
// it received (lotes/<recibo>.xml), so that a restart keeps them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "state/batch_store.h"

namespace gnre_sim {

// $XDG_STATE_HOME/gnre-sim, or ~/.local/state/gnre-sim.
std::filesystem::path defaultStateFolder();

// Creates the folder (mode 0700) when missing. Throws when it cannot.
void prepareStateFolder(const std::filesystem::path& folder);

// Batches as one file each under folder/lotes. Files are written to a temporary name
// and renamed, so a crash never leaves half a batch behind.
class BatchFolder : public BatchArchive {
public:
    using Warn = std::function<void(const std::string&)>;
    BatchFolder(std::filesystem::path folder, Warn warn);

    void save(const StoredBatch& batch) override;
    // Files that are not batch records are skipped with a warning.
    std::vector<StoredBatch> loadAll() override;

private:
    std::filesystem::path folder_;
    Warn warn_;
};

}  // namespace gnre_sim
