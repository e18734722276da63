// kestrel resultado --saida RESULTADO.xml: when the result carries the portal's payment
// file (arquivoPagamento, asked for with incluirArquivoPagamento), it is decoded and
// written beside the answer as RESULTADO-arquivoPagamento.txt (.zip, .pdf by its first
// bytes; -1, -2... when there are several), byte for byte, with the names guide_files.h
// gives. Named after the answer so that two results saved in one folder never overwrite
// each other's file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <guide_files.h>

namespace kestrel::cli {

struct SavedPaymentFiles {
    std::vector<std::filesystem::path> written;
    std::vector<std::string> problems;  // Portuguese lines: a payment file kept undecoded (not base64)
};

// Nothing is written when the text is no result or has no payment file.
SavedPaymentFiles savePaymentFilesBeside(std::string_view resultText, const std::filesystem::path& answerFile,
                                         const result_print::FileWriter& write);

}  // namespace kestrel::cli
