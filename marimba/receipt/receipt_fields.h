#pragma once

#include "receipt/lote_gnre_recibo_v100.h"
#include "text/key_value_rows.h"

namespace kestrel::marimba {

// The response tab's grids.
struct ReceiptGrids {
    editor::KeyValueRows& header;    // Ambiente
    editor::KeyValueRows& situacao;  // Codigo, Descricao, GuiaErro
    editor::KeyValueRows& recibo;    // Numero, DataHoraRecibo, TempoEstimadoProc
};

// Shows a receipt: Ambiente, Codigo, Descricao, GuiaErro (as stored, empty when
// absent, so no guide number of an earlier receipt stays in view), Numero,
// DataHoraRecibo, then TempoEstimadoProc as an integer in decimal. An absent,
// empty or non-integer tempoEstimadoProc (a refused batch has no recibo) throws
// XmlError after the other rows are written.
void FillReceiptGrids(ReceiptGrids& grids, const TXMLTRetLote_GNRE& receipt);

}  // namespace kestrel::marimba
