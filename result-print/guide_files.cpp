/*
 * Names payment files by their decoded flag and first bytes and passes them to the caller's
 * FileWriter, so nothing here opens a file itself; the returned list follows the order of
 * guides.paymentFiles.
 */
#include "guide_files.h"

namespace kestrel::result_print {
std::string paymentFileName(const std::string& stem, const PaymentFile& file) {
    const std::string_view bytes = file.bytes;
    if (!file.decoded) {
        return stem + "-base64.txt";
    }
    // substr stops at the end of shorter data, so an empty or two-byte file matches neither
    // signature and falls through to .txt.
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
        // Reached after write returns: if it throws, the caller gets no list.
        written.push_back({file, payment.decoded
                                     ? "arquivoPagamento do portal"
                                     : "arquivoPagamento do portal, como veio (o texto não é base64)"});
    }
    return written;
}

}  // namespace kestrel::result_print
