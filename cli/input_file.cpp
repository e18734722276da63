/*
 * Reads a whole input file up to a size limit and turns refusals and system errors into a
 * Portuguese runtime_error that names the file; a separate check refuses pipes, devices and
 * folders without opening them.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <kestrel/bounded_file_read.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace kestrel::cli {
namespace {

std::runtime_error notRegular(const std::filesystem::path& file) {
    return std::runtime_error(file.string() +
                              " não é um arquivo comum (é um pipe, um dispositivo ou uma pasta)");
}

// Rounds up, so a file one byte over a 1 MB limit (1048577 bytes) shows as 2 MB, not as 1 MB.
std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB";
}

}  // namespace

std::string readInputFile(const std::filesystem::path& file, std::size_t limit) {
    try {
        return files::readRegularFile(file, limit);
    } catch (const files::FileRefused& refused) {
        if (refused.refusal() == files::ReadRefusal::NotARegularFile) {
            throw notRegular(file);
        }
        throw std::runtime_error(file.string() + " tem " + megabytes(refused.size()) +
                                 ", mais que o limite de " + megabytes(limit) +
                                 " para um arquivo desse tipo; não foi lido");
    } catch (const std::system_error& failure) {
        if (failure.code().value() == ENOENT) {
            throw std::runtime_error("arquivo não encontrado: " + file.string());
        }
        throw std::runtime_error("não foi possível ler " + file.string() + ": " + failure.code().message());
    }
}

void requireRegularFile(const std::filesystem::path& file) {
    struct stat status {};
    // A failed stat passes, so a path that does not exist is not refused here; stat follows links,
    // so a link to a regular file passes too.
    if (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        throw notRegular(file);
    }
}

}  // namespace kestrel::cli
