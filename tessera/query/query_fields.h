#pragma once

// How the query tab's grid and the TConsLote_GNRE message meet: which row
// supplies which element, how a row is cleaned before it is written, and the
// file name proposed when saving.

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>

#include "query/lote_gnre_consulta_v100.h"
#include "text/key_value_rows.h"

namespace kestrel::tessera {

struct QueryRow {
    const char* key;           // grid row
    const char* defaultValue;  // value shown when the window opens
    char16_t kind;             // SanitizeValue kind letter
    int maxLength;
    QString (TXMLTConsLote_GNRE::*read)() const;
    void (TXMLTConsLote_GNRE::*write)(const QString&);
};

// The grid's rows in order; the elements are written in the same order.
extern const QList<QueryRow> kQueryRows;

// The rows as the grid shows them at start.
QList<QPair<QString, QString>> QueryGridDefaults();

// Sanitizes every row in order (the cleaned value stays in the grid) and
// writes each non-empty one into its element; empty rows leave their element
// out.
void ComposeQuery(editor::KeyValueRows& grid, TXMLTConsLote_GNRE& query);

// Sets every row to its element's text as read; an absent element empties the row.
void FillQueryGrid(editor::KeyValueRows& grid, const TXMLTConsLote_GNRE& query);

// The receipt number as it stands in the grid, unsanitized, plus "-ped-rec-GNRE.xml".
QString SuggestedQueryFileName(const editor::KeyValueRows& grid);

}  // namespace kestrel::tessera
