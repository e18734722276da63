// Writes the printable files of a batch result into a folder: one PDF per payable guide
// (guia-<n>.pdf, n the guide's position in the result) and the portal's own pdfGuias as they
// came (pdfGuias.pdf, or pdfGuias-<k>.pdf when there are several). kestrel guia-pdf and
// tessera's "Salvar PDF das guias" write the same files.
//
// The payment file (arquivoPagamento) is written apart, byte for byte, under a name that
// says what its first bytes are, since the layout does not say what it holds:
// arquivoPagamento.zip, .pdf, or .txt for anything else; a text that is no base64 is kept
// as it came, in arquivoPagamento-base64.txt. kestrel guia-pdf writes it into its folder,
// kestrel resultado --saida beside the answer (RESULTADO-arquivoPagamento.txt).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "result_sheets.h"

namespace kestrel::result_print {

// Writes bytes to a path, whole or not at all; throws std::runtime_error.
using FileWriter = std::function<void(const std::filesystem::path&, std::string_view)>;

struct WrittenFile {
    std::filesystem::path path;
    std::string what;  // "guia 1 (BA, receita 100099)" or "pdfGuias do portal"
};

// Renders and writes; throws std::runtime_error (a file) or std::invalid_argument (a sheet the
// renderer refuses).
std::vector<WrittenFile> writeGuidePdfs(const ResultGuides& guides, const std::filesystem::path& folder,
                                        const FileWriter& write);

// The payment files, each named `stem` plus its kind's ending ("-2" before it when there
// are several); nothing when the result has none.
std::vector<WrittenFile> writePaymentFiles(const ResultGuides& guides, const std::filesystem::path& folder,
                                           const std::string& stem, const FileWriter& write);

// "arquivoPagamento" + ".zip", ".pdf" or ".txt" by the first bytes, or "-base64.txt" for a
// text kept undecoded.
std::string paymentFileName(const std::string& stem, const PaymentFile& file);

}  // namespace kestrel::result_print
