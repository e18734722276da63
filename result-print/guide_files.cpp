#include "guide_files.h"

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

std::string paymentFileName(const std::string& stem, const PaymentFile& file) {
    const std::string_view bytes = file.bytes;
    if (!file.decoded) {
        return stem + "-base64.txt";
    }
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
        return stem + ".zip";
    }
    if (bytes.substr(0, 5) == "%PDF-") {
        return stem + ".pdf";
    }
    return stem + ".txt";
}

std::vector<WrittenFile> writePaymentFiles(const ResultGuides& guides, const std::filesystem::path& folder,
                                           const std::string& stem, const FileWriter& write) {
    std::vector<WrittenFile> written;
    const auto count = guides.paymentFiles.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto& payment = guides.paymentFiles[i];
        const auto file =
            folder / paymentFileName(count == 1 ? stem : stem + "-" + std::to_string(i + 1), payment);
        write(file, payment.bytes);
        written.push_back({file, payment.decoded
                                     ? "arquivoPagamento do portal"
                                     : "arquivoPagamento do portal, como veio (o texto não é base64)"});
    }
    return written;
}

}  // namespace kestrel::result_print
