// A real full disk for one test: a small tmpfs mounted on a fresh folder, into which the test
// puts the files it needs and then fills the rest, so the next write fails with ENOSPC as on a
// user's full disk. Mounting needs root (or CAP_SYS_ADMIN); where it cannot mount, mounted() is
// false and skipReason() is the one line a test prints when it skips.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::testing {

class FullDisk {
public:
    explicit FullDisk(std::size_t bytes = 64 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& skipReason() const { return skipReason_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes a file on the small disk (before fill()); throws std::runtime_error on failure.
    std::filesystem::path write(std::string_view name, std::string_view bytes) const;
    // Takes every free block, so that the next write of a byte fails.
    void fill() const;

private:
    std::filesystem::path path_;
    bool mounted_ = false;
    std::string skipReason_;
};

}  // namespace kestrel::testing
