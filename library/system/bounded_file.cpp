#include "system/bounded_file.h"

#include <kestrel/bounded_file_read.h>

#include <system_error>

#include "system/host_path.h"

namespace kestrel::system {
namespace {

std::string quoted(const std::filesystem::path& file) {
    return "'" + displayPath(file) + "'";
}

const char* kindText(files::FileKind kind) {
    switch (kind) {
        case files::FileKind::Folder:
            return "uma pasta";
        case files::FileKind::Fifo:
            return "um FIFO (pipe nomeado)";
        case files::FileKind::Device:
            return "um dispositivo";
        case files::FileKind::Socket:
            return "um socket";
        case files::FileKind::PipeOrDevice:
            return "um pipe ou um dispositivo";
        case files::FileKind::RegularFile:
        case files::FileKind::OtherSpecial:
            break;
    }
    return "um arquivo especial";
}

}  // namespace

std::string limitText(std::size_t limit) {
    if (limit >= 1024 * 1024 && limit % (1024 * 1024) == 0) {
        return std::to_string(limit / (1024 * 1024)) + " MB";
    }
    if (limit >= 1024 && limit % 1024 == 0) {
        return std::to_string(limit / 1024) + " KB";
    }
    return std::to_string(limit) + " bytes";
}

std::optional<std::string> readBoundedFile(const std::filesystem::path& file, std::size_t limit) {
    try {
        return files::readRegularFileIfPresent(file, limit);
    } catch (const files::FileRefused& refused) {
        if (refused.refusal() == files::ReadRefusal::TooLarge) {
            throw BoundedFileError(quoted(file) + " tem mais de " + limitText(limit) +
                                   ", o máximo para este arquivo, e não foi lido.");
        }
        throw BoundedFileError(quoted(file) + " é " + kindText(refused.kind()) +
                               ", não um arquivo comum, e não foi lido.");
    } catch (const std::system_error& failure) {
        // errno's text on POSIX, the system's own (FormatMessage) on Windows.
        throw BoundedFileError("Não foi possível ler " + quoted(file) + ": " + failure.code().message() +
                               ".");
    }
}

}  // namespace kestrel::system
