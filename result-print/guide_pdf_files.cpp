// writeGuidePdfs (guide_files.h) apart from the rest of the result's files: it is the one that
// draws, through guide-pdf and cairo, so a program that only reads results or writes payment
// files links neither.
#include "guide_files.h"

#include <guide_pdf.h>

namespace kestrel::result_print {
namespace {

std::string numberedName(const std::string& stem, const std::string& extension, std::size_t index,
                         std::size_t count) {
    return count == 1 ? stem + extension : stem + "-" + std::to_string(index + 1) + extension;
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
    return written;
}

}  // namespace kestrel::result_print
