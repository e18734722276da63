/*
 * Copies a parsed receipt into the three response grids, one row at a time.
 */
#include "receipt/receipt_fields.h"

namespace kestrel::marimba {

void FillReceiptGrids(ReceiptGrids& grids, const TXMLTRetLote_GNRE& receipt) {
    grids.header.setValue(QStringLiteral("Ambiente"), receipt.ambiente());
    grids.situacao.setValue(QStringLiteral("Codigo"), receipt.situacaoRecepcao().codigo());
    grids.situacao.setValue(QStringLiteral("Descricao"), receipt.situacaoRecepcao().descricao());
    grids.recibo.setValue(QStringLiteral("Numero"), receipt.recibo().numero());
    grids.recibo.setValue(QStringLiteral("DataHoraRecibo"), receipt.recibo().dataHoraRecibo());
    // The number is read before setValue runs, so a throw leaves the row's former value. Text such
    // as "030" shows as "30".
    grids.recibo.setValue(QStringLiteral("TempoEstimadoProc"), QString::number(receipt.recibo().tempoEstimadoProc()));
}

}  // namespace kestrel::marimba
