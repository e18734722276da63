#pragma once

#include <QDate>
#include <QLocale>
#include <optional>
#include <vector>

#include "batch/batch_draft.h"
#include "gnre/lote_gnre_v200.h"
#include "text/field_fit.h"
#include "text/key_value_rows.h"
#include "xml/xml_error.h"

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
    editor::KeyValueRows& campoExtra;       // item/camposExtras/campoExtra
};

// A value written as it was typed although it does not fit its field (too long, or with
// characters the field does not take): composing never drops or cuts what the user typed.
struct UnfitValue {
    QString where;  // "guia 2, item 1, Valor 3, Valor": the guide, item and entry, the grid, the row
    editor::FittedValue fitted;
    int maxLength;
};

// Where compose stands in the batch: a guide and, within it, an item, a valor and a campo extra.
struct BatchPlace {
    int guide = 0;
    int item = 0;
    int valor = 0;
    int campo = 0;
};

// A row that does not convert (a date, a campo extra's codigo): what() says which and why in
// Portuguese ("guia 2, Guias, DataPagamento: \"32/01\" não é uma data"); place() is where it is.
class ComposeFailure : public xml::XmlError {
public:
    ComposeFailure(const QString& description, BatchPlace place)
        : XmlError(description.toStdString()), place_(place) {}
    BatchPlace place() const { return place_; }

private:
    BatchPlace place_;
};

// Writes `guides` into `lote`, a new batch: the root's versao from `version`, then one
// TDadosGNRE per guide (even one whose rows are all empty) with its rows in the field table's
// order (batch_fields.h): the guide's first rows, each item, the guide's last rows. An item, a
// valor or a campo extra becomes an element with its first written row, so entries whose rows
// are all empty leave nothing. An unread draft is read first (Readied). Each row is fitted in its draft
// (editor::FitRow: trimmed, masks of numbers and codes removed, accents of short text codes replaced) and
// written only when something is left; a value that does not fit is written whole and returned among the
// unfit values. Date rows are not fitted: empty (or blank) rows stay out, others are read in `locale`'s short
// date format (or the stored form yyyy-MM-dd) and stored as yyyy-MM-dd; a CampoExtra Codigo row must hold an
// integer. Throws XmlError at the first row that does not convert; the rows before it stay written and
// fitted, the ones after are untouched. Throws ComposeFailure for such a row.
std::vector<UnfitValue> ComposeBatch(editor::KeyValueRows& version, std::vector<GuideDraft>& guides,
                                     gnre::TXMLTLote_GNRE& lote, const QLocale& locale, QDate today);

// Whether "1.Novo" on a batch just opened, read into `guides` (ReadGuides), would give back the
// same message: nothing when it would, else the log line (Portuguese) saying where the composed batch would
// first differ from the file (an element the editor holds no row for, such as a layout-1.00 guide; a value it
// would write otherwise; a date it could not read).
std::optional<QString> ComposeWouldChange(const gnre::TXMLTLote_GNRE& opened,
                                          const std::vector<GuideDraft>& guides, const QLocale& locale,
                                          QDate today);

// Shows `guide` in the grids, with its item `item` and that item's valor `valor` and campo
// extra `campo` (indices within range).
void ShowGuide(const GuideDraft& guide, int item, int valor, int campo, BatchGrids& grids);
// Takes the grids' values into the same entries of `guide`.
void TakeGuide(const BatchGrids& grids, int item, int valor, int campo, GuideDraft& guide);

// Puts a batch back into the grids: the version, then the first guide (its first item, valor
// and campo extra), each row from the field it is composed into, as stored; a field that the
// file lacks gives the empty text. Throws XmlError, after the version grid, when the batch has
// no guide.
void FillBatchGrids(BatchGrids& grids, const gnre::TXMLTLote_GNRE& lote);

}  // namespace kestrel::marimba
