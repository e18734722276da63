#include "system/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "system/host_path.h"

namespace kestrel::system {
namespace {

std::string quoted(const std::filesystem::path& file) {
    return "'" + displayPath(file) + "'";
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "uma pasta";
    }
    if (S_ISFIFO(mode)) {
        return "um FIFO (pipe nomeado)";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "um dispositivo";
    }
    if (S_ISSOCK(mode)) {
        return "um socket";
    }
    return "um arquivo especial";
}

[[noreturn]] void failReading(const std::filesystem::path& file, int error) {
    throw BoundedFileError("Não foi possível ler " + quoted(file) + ": " +
                           std::generic_category().message(error) + ".");
}

[[noreturn]] void failTooLarge(const std::filesystem::path& file, std::size_t limit) {
    throw BoundedFileError(quoted(file) + " tem mais de " + limitText(limit) +
                           ", o máximo para este arquivo, e não foi lido.");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        failReading(file, errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        failReading(file, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        throw BoundedFileError(quoted(file) + " é " + kindOf(status.st_mode) +
                               ", não um arquivo comum, e não foi lido.");
    }
    if (status.st_size > 0 && static_cast<unsigned long long>(status.st_size) > limit) {
        failTooLarge(file, limit);
    }
    // The size told is a hint only (files of /proc say 0, a file may grow): the reading itself
    // stops one byte past the limit.
    std::string bytes;
    bytes.resize(status.st_size > 0 ? static_cast<std::size_t>(status.st_size) : 4096);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) {
                failTooLarge(file, limit);
            }
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t count = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            failReading(file, errno);
        }
        if (count == 0) {
            break;
        }
        used += static_cast<std::size_t>(count);
    }
    if (used > limit) {
        failTooLarge(file, limit);
    }
    bytes.resize(used);
    return bytes;
}

}  // namespace kestrel::system
