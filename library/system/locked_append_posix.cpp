#include "system/locked_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "system/host_path.h"
#include "system/warning_once.h"

namespace kestrel::system {
namespace {

std::string quoted(const std::filesystem::path& file) {
    return "'" + displayPath(file) + "'";
}

// Only a regular file takes records: a FIFO would hold the call until someone reads it, a device
// is no record at all. Told once; the calls go on without a record.
bool takesRecords(const std::filesystem::path& file, const struct stat& status) {
    if (S_ISREG(status.st_mode)) {
        return true;
    }
    warnOnce("o registro KESTREL32_LOG " + quoted(file) +
             " não é um arquivo comum e não foi gravado; indique um arquivo comum.");
    return false;
}

// The records hold the envelopes, which hold taxpayers' data.
void warnWhenOthersCanRead(const std::filesystem::path& file, const struct stat& status) {
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        warnOnce("o registro KESTREL32_LOG " + quoted(file) +
                 " pode ser lido por outros usuários (permissões " + mode +
                 ") e guarda as mensagens enviadas. Corrija com: chmod 600 " + quoted(file));
    }
}

void writeAll(int descriptor, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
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
}

}  // namespace

void appendLocked(const std::filesystem::path& file, std::string_view bytes) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a reader. A file created here is the
    // owner's alone (0600, less if the umask says so).
    const int descriptor = ::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (descriptor < 0) {
        if (errno == ENXIO) {  // a FIFO without a reader
            warnOnce("o registro KESTREL32_LOG " + quoted(file) +
                     " não é um arquivo comum e não foi gravado; indique um arquivo comum.");
        }
        return;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !takesRecords(file, status)) {
        ::close(descriptor);
        return;
    }
    warnWhenOthersCanRead(file, status);
    // The lock keeps records whole even where O_APPEND alone would not (a network file system).
    const bool locked = ::flock(descriptor, LOCK_EX) == 0;
    writeAll(descriptor, bytes);
    if (locked) {
        ::flock(descriptor, LOCK_UN);
    }
    ::close(descriptor);
}

int currentProcessId() {
    return static_cast<int>(::getpid());
}

}  // namespace kestrel::system
