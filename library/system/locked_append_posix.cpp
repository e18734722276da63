/*
 * Opens the file for appending, waits for an exclusive lock, writes the bytes and closes; failures
 * end quietly.
 */
#include "system/locked_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace kestrel::system {

void appendLocked(const std::filesystem::path& file, std::string_view bytes) {
    // O_NOFOLLOW makes the open fail when the name itself is a symbolic link.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        return;
    }
    // The lock keeps records whole even where O_APPEND alone would not (a network file system).
    const bool locked = ::flock(descriptor, LOCK_EX) == 0;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked: 60 of 100 leave 40 for the next pass. An interrupted
    // call is repeated; other errors end the loop.
    while (left > 0) {
        const ssize_t written = ::write(descriptor, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (locked) {
        ::flock(descriptor, LOCK_UN);
    }
    ::close(descriptor);
}

int currentProcessId() {
    return static_cast<int>(::getpid());
}

}  // namespace kestrel::system
