/*
 * Finds and creates the simulator's state folder and keeps each batch in it as one XML file named
 * after its receipt. save formats a record and hands the bytes to an owner-only file replacement;
 * loadAll reads the files back and takes a record only when its receipt equals its file name. A
 * folder that cannot be created or a file that cannot be written ends in std::runtime_error, while
 * an unusable record only costs a warning.
 */
#include "state_folder.h"

#include <kestrel/file_replacement.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "state/batch_record.h"

namespace gnre_sim {
namespace {

namespace fs = std::filesystem;

// Batches hold the test taxpayers' guides: the owner's alone, like the folder.
void replaceFile(const fs::path& path, const std::string& bytes) {
    try {
        kestrel::files::replaceFile(path, bytes, kestrel::files::FileAccess::OwnerOnly);
    } catch (const std::system_error& failure) {
        throw std::runtime_error("não foi possível gravar " + path.string() + ": " +
                                 failure.code().message());
    }
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

fs::path defaultStateFolder() {
    // Only an absolute value counts: XDG_STATE_HOME=/var/x gives /var/x/gnre-sim, while a relative
    // or empty one falls through to HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return fs::path(state) / "gnre-sim";
    }
    // With HOME unset or empty the path starts at the working directory.
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "state" / "gnre-sim";
}

void prepareStateFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            throw std::runtime_error("não foi possível criar a pasta de estado " + folder.string() + ": " +
                                     error.message());
        }
        // Only a folder created here is narrowed to its owner; one that already existed keeps its
        // mode.
        fs::permissions(folder, fs::perms::owner_all, error);
    }
    if (!fs::is_directory(folder, error)) {
        throw std::runtime_error(folder.string() + " não é uma pasta");
    }
}

BatchFolder::BatchFolder(fs::path folder, Warn warn)
    : folder_(std::move(folder) / "lotes"), warn_(std::move(warn)) {
    std::error_code error;
    // An existing folder is no error here, so a restart passes.
    fs::create_directories(folder_, error);
    if (error) {
        throw std::runtime_error("não foi possível criar " + folder_.string() + ": " + error.message());
    }
}

void BatchFolder::save(const StoredBatch& batch) {
    replaceFile(folder_ / (batch.receipt + ".xml"), formatBatchRecord(batch));
}

std::vector<StoredBatch> BatchFolder::loadAll() {
    std::vector<StoredBatch> batches;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml") {
            continue;
        }
        auto batch = parseBatchRecord(readText(entry.path()));
        // A copy of 2600000007.xml under another name would otherwise bring the same receipt in
        // twice.
        if (!batch || entry.path().stem() != batch->receipt) {
            warn_("arquivo de lote ignorado (ilegível ou com recibo trocado): " + entry.path().string());
            continue;
        }
        batches.push_back(std::move(*batch));
    }
    return batches;
}

}  // namespace gnre_sim
