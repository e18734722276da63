// Writes the PDFs of a batch result into a folder: one per payable guide (guia-<n>.pdf, n the
// guide's position in the result) and the portal's own pdfGuias as they came (pdfGuias.pdf, or
// pdfGuias-<k>.pdf when there are several). kestrel guia-pdf and tessera's "Salvar PDF das
// guias" write the same files.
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

}  // namespace kestrel::result_print
