#pragma once

// How an opened TResultLote_GNRE reaches the result tab's grids. The grids
// have one row per field, so the guides of a result are written into them one
// after another and the last guide stays.

#include <QStringList>

#include "result/lote_gnre_result_v200.h"
#include "text/key_value_rows.h"

namespace kestrel::tessera {

// The result tab's grids, by their form names.
struct ResultGrids {
    editor::KeyValueRows& batch;                      // ValueListEditor1
    editor::KeyValueRows& situacaoProcess;            // ValueListEditor7
    editor::KeyValueRows& guia;                       // ValueListEditor2
    editor::KeyValueRows& c03Emitente;                // ValueListEditor6
    editor::KeyValueRows& c35Destinatario;            // ValueListEditor3
    editor::KeyValueRows& c05Referencia;              // ValueListEditor4
    editor::KeyValueRows& c39CampoExtra;              // ValueListEditor5
    editor::KeyValueRows& emitenteIdentificacao;      // ValueListEditor8
    editor::KeyValueRows& item;                       // ValueListEditor9
    editor::KeyValueRows& documentoOrigem;            // ValueListEditor15
    editor::KeyValueRows& referencia;                 // ValueListEditor10
    editor::KeyValueRows& valor;                      // ValueListEditor11
    editor::KeyValueRows& destinatario;               // ValueListEditor13
    editor::KeyValueRows& destinatarioIdentificacao;  // ValueListEditor12
    editor::KeyValueRows& campoExtra;                 // ValueListEditor14
};

// Row keys of each grid, in the order the grids show them.
extern const QStringList kBatchRowKeys;            // Ambiente, NumeroRecibo
extern const QStringList kSituacaoProcessRowKeys;  // Codigo, Descricao
extern const QStringList kGuiaRowKeys;             // the 34 guide rows, Versao to TipoGnre
extern const QStringList kCnpjCpfRowKeys;
extern const QStringList kIdentificacaoRowKeys;  // CNPJ, CPF, IE
extern const QStringList kReferenciaRowKeys;     // Periodo, Mes, Ano, Parcela
extern const QStringList kCampoExtraRowKeys;     // Codigo, Tipo, Valor
extern const QStringList kItemRowKeys;
extern const QStringList kTipoRowKeys;
extern const QStringList kDestinatarioRowKeys;  // RazaoSocial, Municipio

// Fills the batch rows from the root, then every guide grid from each guide of
// `resultado` in turn, so the last guide stays; without guides the guide grids
// keep their values. Values are shown as read (absent gives empty), except
// campoExtra codigo, an integer shown in decimal.
//
// The two extra-field grids show the first campoExtra of the guide being
// filled (of c39_camposExtras, and of the item's camposExtras), and empty
// rows when the guide has none.
//
// Throws kestrel::xml::XmlError when a campoExtra codigo is absent, empty or
// not an integer; the rows filled before it keep their new values.
void FillResultGrids(ResultGrids& grids, const TXMLTResultLote_GNRE& result);

// Fills every guide grid from one guide, as FillResultGrids does for each guide in turn:
// how a guide chosen on the "Guias do resultado" tab reaches the grids. Throws as
// FillResultGrids does.
void FillGuideGrids(ResultGrids& grids, const TXMLGuia& guia);

}  // namespace kestrel::tessera
