#include "receipt/receipt_fields.h"

namespace kestrel::marimba {

void FillReceiptGrids(ReceiptGrids& grids, const TXMLTRetLote_GNRE& receipt) {
    grids.header.setValue(QStringLiteral("Ambiente"), receipt.ambiente());
    grids.situacao.setValue(QStringLiteral("Codigo"), receipt.situacaoRecepcao().codigo());
    grids.situacao.setValue(QStringLiteral("Descricao"), receipt.situacaoRecepcao().descricao());
    // As stored: the number of the first guide in error, empty when the receipt names none.
    grids.situacao.setValue(QStringLiteral("GuiaErro"),
                            receipt.situacaoRecepcao().readText(QStringLiteral("guiaErro")));
    grids.recibo.setValue(QStringLiteral("Numero"), receipt.recibo().numero());
    grids.recibo.setValue(QStringLiteral("DataHoraRecibo"), receipt.recibo().dataHoraRecibo());
    grids.recibo.setValue(QStringLiteral("TempoEstimadoProc"),
                          QString::number(receipt.recibo().tempoEstimadoProc()));
}

}  // namespace kestrel::marimba
