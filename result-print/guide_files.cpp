/*
 * Renders one PDF per guide sheet through the caller's writer, then passes the portal's PDFs on
 * unchanged. The returned list follows the order of writing.
 */
#include "guide_files.h"

namespace kestrel::result_print {

std::vector<WrittenFile> writeGuidePdfs(const ResultGuides& guides, const std::filesystem::path& folder,
                                        const FileWriter& write) {
    std::vector<WrittenFile> written;
    for (const auto& guide : guides.guides) {
        const auto file = folder / ("guia-" + std::to_string(guide.number) + ".pdf");
        // Rendering finishes before write is called, so a refused sheet produces no file of its
        // own. Earlier guides have been written by then, but the exception replaces the returned
        // list.
        write(file, guide_pdf::renderGuidesPdf({guide.sheet}));
        written.push_back({file, "guia " + std::to_string(guide.number) + " (" + guide.sheet.ufFavorecida +
                                     ", receita " + guide.sheet.receita + ")"});
    }
    for (std::size_t i = 0; i < guides.portalPdfs.size(); ++i) {
        const auto name = guides.portalPdfs.size() == 1 ? std::string("pdfGuias.pdf")
                                                        : "pdfGuias-" + std::to_string(i + 1) + ".pdf";
        write(folder / name, guides.portalPdfs[i]);
        written.push_back({folder / name, "pdfGuias do portal"});
    }
    return written;
}

}  // namespace kestrel::result_print
