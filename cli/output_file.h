// Output files that are either complete or absent (kestrel/file_replacement.h): bytes go to a
// temporary file in the target's folder, which is renamed over the target only when everything
// is written and on disk. New outputs get the mode the umask gives; a replaced one keeps its own.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestrel::cli {

// Throws std::runtime_error (one Portuguese line) when the file cannot be written or the target
// is a folder; the target is then left as it was.
void replaceFile(const std::filesystem::path& target, std::string_view bytes);

// A temporary path beside a target, removed on destruction unless committed.
class PendingFile {
public:
    explicit PendingFile(std::filesystem::path target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& path() const { return temporary_; }
    // Renames the temporary file over the target. Throws std::runtime_error.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

}  // namespace kestrel::cli
