#include "exports/file_form.h"

#include <kestrel/file_replacement.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "exchange/line_form.h"
#include "system/bounded_file.h"
#include "system/host_path.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

FileOutput fileOutputFor(const ServiceResult& result, const AnsiCodePage& codePage) {
    std::string text = toCrLfLines(untilFirstNul(result.text));
    if (!text.empty() && text.front() == '-') {
        return {kResultIsErrorText, std::move(text)};
    }
    if (result.kind == ResultKind::WholeResponse) {
        return {kFileFormOk,
                startsWith(text, kUtf8ByteOrderMark) ? text : std::string(kUtf8ByteOrderMark) + text};
    }
    return {kFileFormOk, std::string(kUtf8ByteOrderMark) + codePage.toUtf8(text)};
}

int runFileForm(const char* sArquivoEntrada, const char* sArquivoSaida, const TextFormCall& textForm,
                const AnsiCodePage& codePage) {
    if (!sArquivoSaida) {
        return kFileReadOrWriteFailed;
    }
    // The names are the host's bytes, in its ANSI code page.
    const fs::path output = system::pathFromHost(sArquivoSaida);
    const fs::path inputFile = sArquivoEntrada ? system::pathFromHost(sArquivoEntrada) : fs::path();
    std::error_code error;
    // The output named as the input too must not cost the caller its message: it is read
    // first and then replaced by the outcome.
    bool outputIsInput = sArquivoEntrada && fs::equivalent(inputFile, output, error);
    const fs::file_status existing = fs::symlink_status(output, error);
    if (fs::is_directory(existing)) {
        return kFileReadOrWriteFailed;  // a folder is never removed to make room for the outcome
    }
    if (!outputIsInput && fs::exists(existing) && !fs::remove(output, error)) {
        return kFileReadOrWriteFailed;
    }
    if (!sArquivoEntrada) {
        return kInputFileMissing;
    }
    // A FIFO, a device or a folder is refused without being waited for, and so is a message
    // larger than the editors ever open.
    std::optional<std::string> input;
    try {
        input = system::readBoundedFile(inputFile, system::kMessageFileLimit);
    } catch (const system::BoundedFileError&) {
        return kFileReadOrWriteFailed;
    }
    if (!input) {
        return kInputFileMissing;
    }
    std::string sMensagem = toCrLfLines(untilFirstNul(*input));
    FileOutput outcome = fileOutputFor(textForm(sMensagem), codePage);
    try {
        files::replaceFile(output, outcome.bytes);  // whole or absent, never half written
    } catch (const std::system_error&) {
        return kFileReadOrWriteFailed;
    }
    return outcome.code;
}

}  // namespace kestrel
