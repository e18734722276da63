/*
 * Writes the bytes to a new file beside the target, syncs and closes it, then renames it over the
 * target; a failure removes the new file and throws.
 */
#include "system/file_replacement.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::system {

void replaceFile(const std::filesystem::path& file, std::string_view bytes) {
    // The same folder means the same file system, which rename needs.
    std::string hidden = (file.parent_path() / ("." + file.filename().string() + "-XXXXXX")).string();
    int fd = ::mkstemp(hidden.data());
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category());
    }
    // mkstemp creates the file as 0600; without fchmod other users could not read the result.
    bool ok = ::fchmod(fd, 0644) == 0 &&
              ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ok = ok && ::fsync(fd) == 0;
    int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(hidden.c_str(), file.c_str()) != 0) {
        error = ok ? errno : error;
        ::unlink(hidden.c_str());
        throw std::system_error(error, std::generic_category());
    }
}

}  // namespace kestrel::system
