#include "kestrel/file_replacement.h"

#include "posix_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <string>
#include <system_error>

namespace kestrel::files {
namespace {

namespace fs = std::filesystem;

fs::path folderOf(const fs::path& target) {
    return target.has_parent_path() ? target.parent_path() : fs::path(".");
}

// What is at the target now: nothing, a folder (refused) or something a rename may replace.
struct stat statusOrNothing(const fs::path& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) {
        status.st_mode = 0;
    }
    if (S_ISDIR(status.st_mode)) {
        failWith(EISDIR, target);
    }
    return status;
}

// Hidden, beside the target, unique within the process; O_EXCL below settles any clash with
// another process (or a file a killed writer left), by trying the next name.
std::string hiddenNameFor(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    return "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

int createHiddenFile(const fs::path& target, mode_t mode, fs::path& hidden) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        hidden = folderOf(target) / hiddenNameFor(target);
        const int descriptor =
            ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

// write() may take fewer bytes than asked (a signal, a quota, the last free blocks); the next
// call then reports the reason (ENOSPC, EDQUOT, EFBIG) in errno.
int writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto chunk = std::min<std::size_t>(bytes.size(), SSIZE_MAX);
        const ssize_t written = ::write(descriptor, bytes.data(), chunk);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The rename is only durable once the folder holding the new name is on disk. A folder that
// cannot be opened for reading, or a file system without folder syncs, is not a failure.
void syncFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    Descriptor owned(descriptor);
    if (::fsync(descriptor) != 0 && errno != EINVAL && errno != ENOTSUP) {
        failWith(errno, folder);
    }
}

void renameIntoPlace(const fs::path& from, const fs::path& target) {
    if (::rename(from.c_str(), target.c_str()) != 0) {
        failWith(errno, target);
    }
    syncFolder(folderOf(target));
}

// Writes the hidden file completely; returns 0 or the errno of the step that failed.
int fillHiddenFile(Descriptor& file, std::string_view bytes, mode_t keptMode) {
    if (keptMode != 0 && ::fchmod(file.get(), keptMode) != 0) {
        return errno;
    }
    if (const int error = writeAll(file.get(), bytes); error != 0) {
        return error;
    }
    if (::fsync(file.get()) != 0) {
        return errno;
    }
    return file.close() == 0 ? 0 : errno;
}

}  // namespace

void replaceFile(const fs::path& target, std::string_view bytes, FileAccess access) {
    const struct stat existing = statusOrNothing(target);
    const bool ownerOnly = access == FileAccess::OwnerOnly;
    const mode_t keptMode = !ownerOnly && S_ISREG(existing.st_mode) ? (existing.st_mode & 0777) : 0;
    fs::path hidden;
    const int descriptor = createHiddenFile(target, ownerOnly ? 0600 : 0666, hidden);
    if (descriptor < 0) {
        failWith(errno, target);
    }
    Descriptor file(descriptor);
    int error = fillHiddenFile(file, bytes, keptMode);
    if (error == 0 && ::rename(hidden.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(hidden.c_str());
        failWith(error, target);
    }
    syncFolder(folderOf(target));
}

void moveIntoPlace(const fs::path& finished, const fs::path& target) {
    statusOrNothing(target);
    const int descriptor = ::open(finished.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        failWith(errno, finished);
    }
    Descriptor file(descriptor);
    if (::fsync(file.get()) != 0) {
        failWith(errno, finished);
    }
    file.close();
    renameIntoPlace(finished, target);
}

}  // namespace kestrel::files
