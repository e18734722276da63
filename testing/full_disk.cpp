/*
 * Provides a small tmpfs that really runs out of space. The constructor mounts it on a fresh
 * temporary directory; if the mount is refused, it records a skip reason instead of throwing.
 * Callers should check that outcome first, because write and fill do not, and fill relies on the
 * size limit to stop.
 */
#include "kestrel/testing/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrel::testing {

FullDisk::FullDisk(std::size_t bytes) {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-full-disk-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    path_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
        mounted_ = true;
    } else {
        skipReason_ = "cannot mount a small tmpfs here (" + std::string(std::strerror(errno)) +
                      "; needs root): full-disk case skipped";
    }
}

FullDisk::~FullDisk() {
    // The mount has to go before the directory can be removed. MNT_DETACH lets this succeed even
    // while a file on it is still open.
    if (mounted_) {
        ::umount2(path_.c_str(), MNT_DETACH);
    }
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path FullDisk::write(std::string_view name, std::string_view bytes) const {
    const auto target = path_ / name;
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A nearly full disk may accept only part of the bytes, so a short count is treated as a
    // failure too: 4096 written out of 5000 throws.
    const bool written = descriptor >= 0 && ::write(descriptor, bytes.data(), bytes.size()) ==
                                                static_cast<ssize_t>(bytes.size());
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!written) {
        throw std::runtime_error("cannot write " + target.string() + " on the small disk");
    }
    return target;
}

void FullDisk::fill() const {
    const auto filler = path_ / "filler";
    const int descriptor = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        throw std::runtime_error("cannot create " + filler.string());
    }
    const std::string block(4096, 'f');
    while (::write(descriptor, block.data(), block.size()) > 0) {
    }
    // The last partial block, byte by byte, so not even a short file fits.
    while (::write(descriptor, "f", 1) > 0) {
    }
    ::close(descriptor);
}

}  // namespace kestrel::testing
