/*
 * Writes the PDFs and payment files of a result into a folder and returns what happened as log
 * lines. The PDFs and the payment files are two separate passes over the same bytes, each with its
 * own parse and its own catch, so a failure in one is reported without stopping the other. Both
 * write through `WriteWhole`, whose errors name the file concerned.
 */
#include "print/guide_pdf_export.h"

#include <guide_files.h>
#include <result_sheets.h>

#include <kestrel/file_replacement.h>

#include <QDir>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace kestrel::tessera {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Whole or not at all: the file replaces an older one only once fully written and on disk.
void WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
    try {
        files::replaceFile(path, bytes);
    } catch (const std::system_error& failure) {
        // Rethrown with the path in the text, because the callers log only `what()`, and the
        // system message alone would not say which file failed.
        throw std::runtime_error("não foi possível gravar " + path.string() + ": " +
                                 failure.code().message());
    }
}

// The payment files of the result beside the PDFs, apart from them so that a guide the renderer
// refuses does not keep the clerk from the file the bank takes.
QStringList SavePaymentFiles(const QByteArray& result, const QString& folder) {
    QStringList lines;
    try {
        const auto guides =
            result_print::readResultGuides(std::string_view(result.constData(), result.size()));
        // A result without payment files is normal, so it adds no line and this pass does not
        // touch the folder.
        if (guides.paymentFiles.empty()) {
            return lines;
        }
        if (!QDir().mkpath(folder)) {
            return {QStringLiteral("Não foi possível criar a pasta %1.").arg(folder)};
        }
        const auto written = result_print::writePaymentFiles(
            guides, std::filesystem::path(folder.toStdString()), "arquivoPagamento", WriteWhole);
        for (std::size_t i = 0; i < written.size(); ++i) {
            // Pairs each written file with its source by position, so `written` must keep the
            // order of `paymentFiles` and not be longer.
            const auto& payment = guides.paymentFiles[i];
            const QString path = Text(written[i].path.string());
            lines << (payment.decoded
                          ? QStringLiteral("Arquivo de pagamento gravado: %1 (%2 bytes)")
                                .arg(path)
                                .arg(payment.bytes.size())
                          : QStringLiteral(
                                "Arquivo de pagamento gravado como veio, sem decodificar (o texto de "
                                "arquivoPagamento não é base64): %1")
                                .arg(path));
        }
    } catch (const std::exception& error) {
        lines << QStringLiteral("Arquivo de pagamento não gravado: %1").arg(Text(error.what()));
    }
    return lines;
}

}  // namespace

QStringList SaveGuidePdfs(const QByteArray& result, const QString& folder) {
    QStringList lines;
    try {
        const auto guides =
            result_print::readResultGuides(std::string_view(result.constData(), result.size()));
        // `mkpath` also succeeds when the folder already exists. On failure the method returns at
        // once, since the payment files would go to the same folder.
        if (!QDir().mkpath(folder)) {
            return {QStringLiteral("Não foi possível criar a pasta %1.").arg(folder)};
        }
        const auto written =
            result_print::writeGuidePdfs(guides, std::filesystem::path(folder.toStdString()), WriteWhole);
        for (const auto& file : written) {
            lines << QStringLiteral("PDF gravado: %1 (%2)").arg(Text(file.path.string()), Text(file.what));
        }
        for (const auto& note : guides.notPrinted) {
            lines << Text(note) + QStringLiteral("; sem PDF");
        }
        for (const auto& problem : guides.problems) {
            lines << Text(problem);
        }
        // Added after the notes, not in their place: two guides listed in `notPrinted` and nothing
        // written give two "; sem PDF" lines and then this one.
        if (written.empty()) {
            lines << QStringLiteral("Nenhuma guia com código de barras neste resultado: nenhum PDF gravado.");
        }
    } catch (const std::exception& error) {  // unreadable result, refused sheet or file error
        lines << QStringLiteral("PDFs das guias não gravados: %1").arg(Text(error.what()));
    }
    // Outside the try block, so it runs even when the PDFs failed, and its lines follow theirs.
    lines += SavePaymentFiles(result, folder);
    return lines;
}

}  // namespace kestrel::tessera
