/*
 * Builds the Portuguese log lines on the size of a batch and on values that do not fit their
 * fields. It only formats: the lines are returned to the caller, and the batch and the list of
 * unfit values stay unchanged.
 */
#include "batch/batch_log.h"

#include "xml/content_in_tree.h"

namespace kestrel::marimba {

QString DescribeBatchSize(const gnre::TXMLTLote_GNRE& lote) {
    int guides = 0;
    int items = 0;
    // Both totals are gathered in one pass over the guides. The named local content lives until
    // the guide's items have been counted and ends before the next guide is visited.
    lote.guias().forEachItem([&](const gnre::TXMLTDadosGNRE& guia) {
        ++guides;
        const xml::ContentInTree content(guia);
        items += guia.itensGNRE().itens().count();
    });
    return QStringLiteral(" - O lote tem %1 %2 e %3 %4.")
        .arg(guides)
        .arg(guides == 1 ? QStringLiteral("guia") : QStringLiteral("guias"))
        .arg(items)
        .arg(items == 1 ? QStringLiteral("item") : QStringLiteral("itens"));
}

QString DescribeUnfitValue(const UnfitValue& unfit) {
    QStringList problems;
    // A value can be too long and hold foreign characters at once; both problems are then joined
    // with " e ".
    if (unfit.fitted.excess > 0) {
        problems.append(QStringLiteral("tem %1 caracteres, mais que os %2 do campo")
                            .arg(unfit.fitted.value.size())
                            .arg(unfit.maxLength));
    }
    if (!unfit.fitted.foreign.isEmpty()) {
        problems.append(
            QStringLiteral("tem caracteres que o campo não aceita (%1)").arg(unfit.fitted.foreign));
    }
    // The three texts go into a single arg() call, which does not scan what it has inserted: a
    // "%2" typed by the user stays as it is.
    return QStringLiteral(
               " - Aviso: %1: o valor \"%2\" %3; foi gravado como digitado, nada foi cortado. "
               "Corrija-o se preciso; \"Validar\" mostra o que o esquema da GNRE recusa.")
        .arg(unfit.where, unfit.fitted.value, problems.join(QStringLiteral(" e ")));
}

QStringList DescribeUnfitValues(const std::vector<UnfitValue>& unfit) {
    QStringList lines;
    // With 25 unfit values this gives 20 lines and one that counts the other 5; with exactly 20
    // there is no counting line.
    for (std::size_t index = 0; index < unfit.size() && index < kShownUnfitValues; ++index) {
        lines.append(DescribeUnfitValue(unfit[index]));
    }
    if (unfit.size() > kShownUnfitValues) {
        lines.append(
            QStringLiteral(" - ... e mais %1 avisos como esses").arg(unfit.size() - kShownUnfitValues));
    }
    return lines;
}

}  // namespace kestrel::marimba
