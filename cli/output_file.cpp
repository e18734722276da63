/*
 * Picks temporary paths, moves finished files over their targets and turns system errors into one
 * Portuguese line. A PendingFile only chooses a hidden path beside its target: the caller must
 * fill that path and then call commit(), or the destructor removes the file. replaceFile does the
 * whole job in one call for bytes already in memory.
 */
#include "output_file.h"

#include <unistd.h>

#include <kestrel/file_replacement.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace kestrel::cli {
namespace {

// For /tmp/r.xml in process 42 this gives /tmp/.r.xml.kestrel-42. A bare r.xml has no parent path,
// so the current folder stands in.
std::filesystem::path temporaryBeside(const std::filesystem::path& target) {
    const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    return folder / ("." + target.filename().string() + ".kestrel-" + std::to_string(::getpid()));
}

std::runtime_error failure(const std::filesystem::path& path, const std::system_error& reason) {
    return std::runtime_error("não foi possível gravar " + path.string() + ": " + reason.code().message());
}

}  // namespace

// temporary_ is computed from target_, which works because target_ is declared first in the class.
PendingFile::PendingFile(std::filesystem::path target)
    : target_(std::move(target)), temporary_(temporaryBeside(target_)) {}

PendingFile::~PendingFile() {
    if (!committed_) {
        // The error_code overload keeps the destructor from throwing, and a file that was never
        // created is no error.
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void PendingFile::commit() {
    try {
        files::moveIntoPlace(temporary_, target_);
    } catch (const std::system_error& reason) {
        throw failure(target_, reason);
    }
    // Set only after the move succeeded, so a failed commit still leaves the temporary file to the
    // destructor.
    committed_ = true;
}

void replaceFile(const std::filesystem::path& target, std::string_view bytes) {
    try {
        files::replaceFile(target, bytes);
    } catch (const std::system_error& reason) {
        throw failure(target, reason);
    }
}

}  // namespace kestrel::cli
