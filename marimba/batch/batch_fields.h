#pragma once

// The field table of the batch: which grid row goes to which field of the message, with the
// kind and maximum length its value is fitted to (editor::FitValue), level by level: the guide's
// own rows, the rows of each item, of each valor and of each campo extra of an item. Compose
// walks the levels in the order of the rows (the guide's first rows, every item, the guide's last
// rows; in an item, its first rows, every valor, the middle rows, every campo extra, the last
// rows), which is also the schema's order of the elements. Open reads every field back.
//
// Kinds and sizes follow the GNRE 2.13 schemas where the former ones damaged a valid value:
// CNPJ and document numbers are codes with letters ('A'), free text keeps its accents ('T' where
// the schema says TString, 'S' where it says any string), the IE takes 16 digits, the control
// numbers 20, the campo extra's valor text up to 100.

#include <QString>
#include <QStringList>
#include <span>

#include "gnre/lote_gnre_v200.h"

namespace kestrel::marimba {

enum class GridId {
    Guias,
    Emitter,
    EmitterId,
    Item,
    DocumentoOrigem,
    Referencia,
    Valor,
    Addressee,
    AddresseeId,
    CampoExtra
};

enum class RowKind {
    Fitted,   // editor::FitRow, then write the text
    Date,     // not fitted; a regional date, stored as yyyy-MM-dd
    Integer,  // fitted, then converted to an integer
};

template <typename Node>
struct BatchField {
    GridId grid;
    const char* key;
    char kind;
    int maxLength;
    RowKind rowKind;
    void (*write)(Node&, const QString&);
    QString (*read)(const Node&);
};

using GuideField = BatchField<gnre::TXMLTDadosGNRE>;
using ItemField = BatchField<gnre::TXMLItem>;
using ValorField = BatchField<gnre::TXMLValor>;
using CampoExtraField = BatchField<gnre::TXMLCampoExtra>;

std::span<const GuideField> GuideHeadFields();  // versao to the emitter
std::span<const GuideField> GuideTailFields();  // valorGNRE, dataPagamento, identificadorGuia
std::span<const ItemField> ItemHeadFields();    // receita to dataVencimento
std::span<const ValorField> ValorFields();
std::span<const ItemField> ItemMiddleFields();  // convenio and the addressee
std::span<const CampoExtraField> CampoExtraFields();
std::span<const ItemField> ItemTailFields();  // numeroControle, numeroControleFecp

// The keys of a grid's rows, in the table's order.
QStringList KeysOf(GridId grid);
// How the user finds a grid: the captions of its tabs.
QString GridCaption(GridId grid);

}  // namespace kestrel::marimba
