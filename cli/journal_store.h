// Where the send records live: ${XDG_STATE_HOME:-~/.local/state}/kestrel/envios/ (or
// $KESTREL_ENVIOS), one file per batch and environment, named by the batch's SHA-256.
// The folder is the user's alone (0700), each record too (0600); a record is replaced
// atomically (temporary file, fsync, rename, fsync of the folder), so a crash leaves the
// old record or the new one, never half of one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "send_journal.h"

namespace kestrel::cli {

class JournalStore {
public:
    // Creates the folder when absent. Throws std::runtime_error (Portuguese).
    JournalStore();
    explicit JournalStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    // Nothing when the batch was never recorded; throws when a record exists but cannot be read.
    std::optional<JournalEntry> find(const std::string& hash, int ambiente) const;
    // Throws std::runtime_error; the earlier record then stays as it was.
    void save(JournalEntry entry) const;

    // Holds the batch's lock for the life of the object, so that two runs on the same batch
    // never send it both. Throws std::runtime_error when another run holds it.
    class Lock {
    public:
        Lock(const JournalStore& store, const std::string& hash, int ambiente);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int descriptor_ = -1;
    };

private:
    std::filesystem::path fileOf(const std::string& hash, int ambiente) const;
    std::filesystem::path folder_;
};

// SHA-256 of bytes, lower-case hex.
std::string sha256Hex(const std::string& bytes);

// Now, UTC, "2026-12-16T10:00:00Z".
std::string utcNow();

}  // namespace kestrel::cli
