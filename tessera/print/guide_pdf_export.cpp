#include "print/guide_pdf_export.h"

#include <guide_files.h>
#include <result_sheets.h>

#include <QDir>
#include <QSaveFile>
#include <optional>
#include <stdexcept>

namespace kestrel::tessera {
namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Whole or not at all: the file replaces an older one only once fully written.
void WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        throw std::runtime_error("não foi possível gravar " + path.string() + ": " +
                                 file.errorString().toStdString());
    }
}

}  // namespace

QStringList SaveGuidePdfs(const QByteArray& result, const QString& folder) {
    QStringList lines;
    try {
        const auto guides =
            result_print::readResultGuides(std::string_view(result.constData(), result.size()));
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
        if (written.empty()) {
            lines << QStringLiteral("Nenhuma guia com código de barras neste resultado: nenhum PDF gravado.");
        }
    } catch (const std::exception& error) {  // unreadable result, refused sheet or file error
        lines << QStringLiteral("PDFs das guias não gravados: %1").arg(Text(error.what()));
    }
    return lines;
}

namespace {

// The payment file's own kind, by its first bytes; text when it is none of the others.
QString PaymentFileName(std::string_view bytes) {
    if (bytes.substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
        return QStringLiteral("arquivoPagamento.zip");
    }
    if (bytes.substr(0, 5) == "%PDF-") {
        return QStringLiteral("arquivoPagamento.pdf");
    }
    return QStringLiteral("arquivoPagamento.txt");
}

}  // namespace

QStringList SavePaymentFile(const QString& arquivoPagamento, const QString& folder) {
    try {
        if (!QDir().mkpath(folder)) {
            return {QStringLiteral("Não foi possível criar a pasta %1.").arg(folder)};
        }
        const std::string text = arquivoPagamento.toStdString();
        const std::optional<std::string> decoded = result_print::decodeBase64(text);
        if (!decoded || arquivoPagamento.trimmed().isEmpty()) {
            const QString path = QDir(folder).filePath(QStringLiteral("arquivoPagamento-base64.txt"));
            WriteWhole(path.toStdString(), text);
            return {QStringLiteral("Arquivo de pagamento gravado como veio, sem decodificar (o texto de "
                                   "arquivoPagamento não é base64): %1")
                        .arg(path)};
        }
        const QString path = QDir(folder).filePath(PaymentFileName(*decoded));
        WriteWhole(path.toStdString(), *decoded);
        return {QStringLiteral("Arquivo de pagamento gravado: %1 (%2 bytes)").arg(path).arg(decoded->size())};
    } catch (const std::exception& error) {
        return {QStringLiteral("Arquivo de pagamento não gravado: %1").arg(Text(error.what()))};
    }
}

}  // namespace kestrel::tessera
