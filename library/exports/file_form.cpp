#include "exports/file_form.h"

#include "exchange/line_form.h"
#include "system/file_replacement.h"
#include "system/host_path.h"

#include <filesystem>
#include <system_error>
#include <fstream>
#include <iterator>
#include <optional>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> readBytes(const fs::path& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes;
}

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
    if (!outputIsInput && fs::exists(fs::symlink_status(output, error)) && !fs::remove(output, error)) {
        return kFileReadOrWriteFailed;
    }
    if (!sArquivoEntrada || !fs::exists(inputFile, error)) {
        return kInputFileMissing;
    }
    std::optional<std::string> input = readBytes(inputFile);
    if (!input) {
        return kFileReadOrWriteFailed;
    }
    std::string sMensagem = toCrLfLines(untilFirstNul(*input));
    FileOutput outcome = fileOutputFor(textForm(sMensagem), codePage);
    try {
        system::replaceFile(output, outcome.bytes);  // whole or absent, never half written
    } catch (const std::system_error&) {
        return kFileReadOrWriteFailed;
    }
    return outcome.code;
}

}  // namespace kestrel
