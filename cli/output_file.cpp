/*
 * Replaces a file in one step by writing a sibling temporary file and renaming it over the target.
 * PendingFile owns the temporary name and its removal, while replaceFile does the writing and
 * calls commit last, so an exception before that point leaves the target untouched.
 */
#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kestrel::cli {
namespace {

// The same folder keeps both names on one file system, which rename needs. For "out/a.xml" and
// process 42 the result is "out/.a.xml.kestrel-42".
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return folder / ("." + target.filename().string() + ".kestrel-" + std::to_string(::getpid()));
}

std::string failure(const std::filesystem::path& path) {
    return "não foi possível gravar " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

// target_ is declared before temporary_, so it is already set when the second initializer reads
// it.
PendingFile::PendingFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(temporaryBeside(target_)) {}

PendingFile::~PendingFile() {
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void PendingFile::commit() {
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw std::runtime_error(failure(target_));
    }
    committed_ = true;
}

void replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    PendingFile pending(target);
    const int descriptor = ::open(pending.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        throw std::runtime_error(failure(target));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from the count so far.
        const auto result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            // The message is built before close, which could change errno.
            const auto message = failure(target);
            ::close(descriptor);
            throw std::runtime_error(message);
        }
        written += static_cast<std::size_t>(result);
    }
    const bool synced = ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (!synced || !closed) {
        throw std::runtime_error(failure(target));
    }
    pending.commit();
}

}  // namespace kestrel::cli
