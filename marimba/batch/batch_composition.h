#pragma once

#include <QDate>
#include <QLocale>

#include <vector>

#include "gnre/lote_gnre_v200.h"
#include "text/field_fit.h"
#include "text/key_value_rows.h"

namespace kestrel::marimba {

// The request tab's grids, by the part of the guide they hold.
struct BatchGrids {
    editor::KeyValueRows& version;          // Versao of the batch
    editor::KeyValueRows& guias;            // the guide's own rows
    editor::KeyValueRows& emitter;          // contribuinteEmitente
    editor::KeyValueRows& emitterId;        // contribuinteEmitente/identificacao
    editor::KeyValueRows& item;             // itensGNRE/item
    editor::KeyValueRows& documentoOrigem;  // item/documentoOrigem
    editor::KeyValueRows& referencia;       // item/referencia
    editor::KeyValueRows& valor;            // item/valor
    editor::KeyValueRows& addressee;        // item/contribuinteDestinatario
    editor::KeyValueRows& addresseeId;      // item/contribuinteDestinatario/identificacao
    editor::KeyValueRows& campoExtra;       // item/camposExtras, first campoExtra
};

// A value written as it was typed although it does not fit its field (too long, or with
// characters the field does not take): composing never drops or cuts what the user typed.
struct UnfitValue {
    QString where;  // the tabs of the row's grid, e.g. "ContribuinteEmitente/Identificacao"
    QString key;
    editor::FittedValue fitted;
    int maxLength;
};

// Writes the grids into `lote`, a new batch: the root's versao, one guide,
// then the guide's rows in the field table's order. Each row is made ready
// for its field in its grid (editor::FitRow: trimmed, masks of numbers and
// codes removed, accents of short text codes replaced) and written only when
// something is left, so only fields with a value become elements. Kinds and
// sizes follow the GNRE 2.13 schemas; a value that does not fit is written
// whole and returned among the unfit values. Date rows are not sanitized:
// empty (or blank) rows stay out, others are read in `locale`'s short date
// format (or the stored form yyyy-MM-dd) and stored as yyyy-MM-dd; the
// CampoExtra Codigo row must hold an integer. Throws XmlError at the first row
// that does not convert; the rows before it stay written, the ones after are
// untouched.
std::vector<UnfitValue> ComposeBatch(BatchGrids& grids, gnre::TXMLTLote_GNRE& lote, const QLocale& locale,
                                     QDate today);

// The log line (Portuguese) that tells the user about a value that does not fit.
QString DescribeUnfitValue(const UnfitValue& unfit);

// Puts a batch back into the grids, each row from the field the compose step
// writes it to, as stored; a field that the file lacks gives the empty text.
// Throws XmlError, after the version grid, when the batch has no guide.
void FillBatchGrids(BatchGrids& grids, const gnre::TXMLTLote_GNRE& lote);

}  // namespace kestrel::marimba
