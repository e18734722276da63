// Writes the printable files of a batch result into a folder: one PDF per payable guide
// (guia-<n>.pdf, n the guide's position in the result), the portal's own pdfGuias as they
// came (pdfGuias.pdf, or pdfGuias-<k>.pdf when there are several) and its payment file
// (arquivoPagamento.txt, or arquivoPagamento-<k>.txt), byte for byte. kestrel guia-pdf and
// tessera's "Salvar PDF das guias" write the same files; kestrel resultado --saida writes
// the payment file.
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

// Only the payment files (arquivoPagamento*.txt); nothing when the result has none.
std::vector<WrittenFile> writePaymentFiles(const ResultGuides& guides, const std::filesystem::path& folder,
                                           const FileWriter& write);

}  // namespace kestrel::result_print
