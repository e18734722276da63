#include "batch/nfe_guides.h"

#include <kestrel/nfe_import/batch_xml.h>
#include <kestrel/nfe_import/guide_import.h>

namespace kestrel::marimba {
namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QString describe(const nfe_import::Decision& d) {
    QString line = QStringLiteral("  %1 %2 %3").arg(text(d.tax), text(d.field), text(d.value)).simplified();
    return QStringLiteral("  ") + line +
           QStringLiteral(" [%1: %2]").arg(text(nfe_import::sourceName(d.source)), text(d.origin));
}

}  // namespace

qint64 NfeBytesToRead() {
    return static_cast<qint64>(nfe_import::kMaxInvoiceBytes) + 1;
}

NfeGuides GuidesFromNfe(const QByteArray& bytes, const QString& fileName, const QString& today) {
    NfeGuides out;
    nfe_import::Invoice invoice;
    try {
        invoice = nfe_import::readInvoice(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const nfe_import::InvoiceError& error) {
        out.log << QStringLiteral("NF-e %1 não importada: %2").arg(fileName, text(error.what()));
        return out;
    }
    nfe_import::ImportChoices choices;
    choices.today = today.toStdString();
    const auto result = nfe_import::importGuides({invoice}, {}, choices);
    out.log << QStringLiteral("NF-e %1 (%2) lida; a assinatura não é conferida")
                   .arg(text(invoice.numero), fileName);
    for (const auto& decision : result.log) {
        out.log << describe(decision);
    }
    for (const auto& need : result.needed) {
        out.log << QStringLiteral("NF-e %1, %2, receita %3: falta %4 — %5")
                       .arg(text(need.nfe), text(need.uf), text(need.receita), text(need.field),
                            text(need.why));
    }
    for (const auto& none : result.noGuide) {
        out.log << QStringLiteral("NF-e %1: nenhuma guia devida — %2").arg(text(none.nfe), text(none.reason));
    }
    if (result.needed.empty()) {
        out.guides = static_cast<int>(result.guides.size());
        out.batches = nfe_import::batchesXml(result.guides, {});
        for (const auto& guide : result.guides) {
            out.log << QStringLiteral("Guia importada da NF-e %1: %2, receita %3, %4, valor %5")
                           .arg(text(guide.invoiceNumbers()), text(guide.ufFavorecida),
                                text(guide.itens.front().receita), text(guide.tax),
                                text(nfe_import::formatCents(guide.valorGNRE())));
        }
    }
    return out;
}

}  // namespace kestrel::marimba
