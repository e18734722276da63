#include "system/file_replacement.h"

#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::system {
namespace {

constexpr int kNameAttempts = 100;  // bounded retries when another writer takes the same name

// A new hidden file beside the target, created with the mode the process's umask allows (as any
// file the host creates; a default ACL of the folder applies too). O_EXCL never takes over another
// writer's file, O_NOFOLLOW never follows a link planted under the name.
int createHiddenFile(const std::filesystem::path& file, std::string& hidden) {
    const auto seed =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        hidden = (file.parent_path() /
                  ("." + file.filename().string() + "-" + std::to_string(::getpid()) + "-" +
                   std::to_string((seed + static_cast<unsigned long long>(attempt)) % 1000000)))
                     .string();
        const int fd = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

void replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    std::string hidden;
    const int fd = createHiddenFile(file, hidden);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(hidden.c_str(), file.c_str()) != 0) {
        error = ok ? errno : error;
        ::unlink(hidden.c_str());
        throw std::system_error(error, std::generic_category());
    }
}

}  // namespace kestrel::system
