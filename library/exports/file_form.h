// The file forms of the exports: the message comes from a file and the outcome goes to a file.
//
// Codes:  0  the output file holds the result as UTF-8 with a byte-order mark;
//        -1  the input file does not exist (no output file: an older one is deleted first,
//            unless it is the input file itself, which is read and then replaced by the outcome);
//        -2  the result is an error text ("-..."): the file holds it as it is, no byte-order mark;
//        -3  reading the input or writing the output failed: no output file (the outcome is
//            written beside it under a hidden name and renamed into place once whole). The
//            input must be a regular file of at most 20 MB (a FIFO or a device is never waited
//            for); an output name that is a folder is left as it is.
//
// How the result is written:
//   - a payload (declaration + element) is text of the ANSI code page: converted to UTF-8;
//   - a whole response (asked for, or without the marker) already holds the service's bytes
//     (UTF-8): written as received, never converted twice; the byte-order mark is added unless
//     the body starts with one;
//   - an empty result (an empty body that came back whole) is not an error text: code 0 and a
//     file holding the byte-order mark alone.
// Every text is written in the line form (CR LF after every line, the last included).
#pragma once

#include "exchange/service_call.h"
#include "text/ansi_code_page.h"

#include <functional>
#include <string>

namespace kestrel {

inline constexpr int kFileFormOk = 0;
inline constexpr int kInputFileMissing = -1;
inline constexpr int kResultIsErrorText = -2;
inline constexpr int kFileReadOrWriteFailed = -3;

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

struct FileOutput {
    int code;
    std::string bytes;
};

// The code and the output file's bytes for a result.
FileOutput fileOutputFor(const ServiceResult& result, const AnsiCodePage& codePage);

// The text-form call that runs with the message read from the input file.
using TextFormCall = std::function<ServiceResult(std::string_view sMensagem)>;

// A null input path counts as a missing file (-1); a null output path cannot be written (-3).
int runFileForm(const char* sArquivoEntrada, const char* sArquivoSaida, const TextFormCall& textForm,
                const AnsiCodePage& codePage);

}  // namespace kestrel
