#pragma once

// How the query tab's grid and the TConsLote_GNRE message meet: which row
// supplies which element, how a row is cleaned before it is written, and the
// file name proposed when saving.

#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "query/lote_gnre_consulta_v100.h"
#include "text/key_value_rows.h"
#include "text/sanitized_field.h"

namespace kestrel::tessera {

struct QueryRow {
    const char* key;           // grid row
    const char* defaultValue;  // value shown when the window opens
    editor::FieldRule rule;    // how the row is cleaned, and what the 2.13 layout accepts
    QString (TXMLTConsLote_GNRE::*read)() const;
    void (TXMLTConsLote_GNRE::*write)(const QString&);
};

// The grid's rows in order; the elements are written in the same order, the
// order of the 2.13 schema. The receipt is never cut: receipts have 10 digits,
// or 14 since layout 2.11, and a cut one names another batch.
extern const QList<QueryRow> kQueryRows;

// The rows as the grid shows them at start.
QList<QPair<QString, QString>> QueryGridDefaults();

// Sanitizes every row in order (the cleaned value stays in the grid) and
// writes each non-empty one into its element; empty rows leave their element
// out. Returns the log sentences that say which values typed were changed or
// left out, and which written ones the 2.13 layout does not accept.
QStringList ComposeQuery(editor::KeyValueRows& grid, TXMLTConsLote_GNRE& query);

// Sets every row to its element's text as read; an absent element empties the row.
void FillQueryGrid(editor::KeyValueRows& grid, const TXMLTConsLote_GNRE& query);

// The receipt number as it stands in the grid, unsanitized, plus "-ped-rec-GNRE.xml".
QString SuggestedQueryFileName(const editor::KeyValueRows& grid);

}  // namespace kestrel::tessera
