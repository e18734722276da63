#include "guide_files.h"

namespace kestrel::result_print {
namespace {

std::string numberedName(const std::string& stem, const std::string& extension, std::size_t index,
                         std::size_t count) {
    return count == 1 ? stem + extension : stem + "-" + std::to_string(index + 1) + extension;
}

// The layout does not say what the payment file holds (the portal's banks read it), so
// it is saved byte for byte under a name that claims no format.
void appendPaymentFiles(const ResultGuides& guides, const std::filesystem::path& folder,
                        const FileWriter& write, std::vector<WrittenFile>& written) {
    for (std::size_t i = 0; i < guides.paymentFiles.size(); ++i) {
        const auto file = folder / numberedName("arquivoPagamento", ".txt", i, guides.paymentFiles.size());
        write(file, guides.paymentFiles[i]);
        written.push_back({file, "arquivoPagamento do portal"});
    }
}

}  // namespace

std::vector<WrittenFile> writeGuidePdfs(const ResultGuides& guides, const std::filesystem::path& folder,
                                        const FileWriter& write) {
    std::vector<WrittenFile> written;
    for (const auto& guide : guides.guides) {
        const auto file = folder / ("guia-" + std::to_string(guide.number) + ".pdf");
        write(file, guide_pdf::renderGuidesPdf({guide.sheet}));
        const auto receita = guide.sheet.itens.empty() ? std::string() : guide.sheet.itens.front().receita;
        written.push_back({file, "guia " + std::to_string(guide.number) + " (" + guide.sheet.ufFavorecida +
                                     ", receita " + receita + ")"});
    }
    for (std::size_t i = 0; i < guides.portalPdfs.size(); ++i) {
        const auto name = numberedName("pdfGuias", ".pdf", i, guides.portalPdfs.size());
        write(folder / name, guides.portalPdfs[i]);
        written.push_back({folder / name, "pdfGuias do portal"});
    }
    appendPaymentFiles(guides, folder, write, written);
    return written;
}

std::vector<WrittenFile> writePaymentFiles(const ResultGuides& guides, const std::filesystem::path& folder,
                                           const FileWriter& write) {
    std::vector<WrittenFile> written;
    appendPaymentFiles(guides, folder, write, written);
    return written;
}

}  // namespace kestrel::result_print
