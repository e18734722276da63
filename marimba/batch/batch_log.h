#pragma once

// The lines (Portuguese) that marimba adds to the log after a batch is composed or opened.

#include <QStringList>
#include <vector>

#include "batch/batch_composition.h"
#include "gnre/lote_gnre_v200.h"

namespace kestrel::marimba {

// " - O lote tem 2 guias e 3 itens."
QString DescribeBatchSize(const gnre::TXMLTLote_GNRE& lote);

// The line that tells the user about a value written although it does not fit.
QString DescribeUnfitValue(const UnfitValue& unfit);

// One line per unfit value, the first kShownUnfitValues of them, then one that counts the rest.
constexpr int kShownUnfitValues = 20;
QStringList DescribeUnfitValues(const std::vector<UnfitValue>& unfit);

}  // namespace kestrel::marimba
