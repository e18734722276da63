#pragma once

// The whole batch as the request tab holds it between "Abrir" and "1.Novo": every guide, item,
// valor and campo extra as the rows of its grid, whichever one the grids show. Pure data; no
// widget. Every list holds at least one entry (what the grids show when the message has none);
// entries whose rows are all empty write nothing.

#include <vector>

#include "batch/row_values.h"
#include "gnre/lote_gnre_v200.h"

namespace kestrel::marimba {

struct ItemDraft {
    RowValues item;
    RowValues documentoOrigem;
    RowValues referencia;
    RowValues addressee;
    RowValues addresseeId;
    std::vector<RowValues> valores;
    std::vector<RowValues> camposExtras;
};

struct GuideDraft {
    RowValues guias;
    RowValues emitter;
    RowValues emitterId;
    std::vector<ItemDraft> itens;
};

// Entries with every row empty.
RowValues EmptyValor();
RowValues EmptyCampoExtra();
ItemDraft EmptyItem();
GuideDraft EmptyGuide();

// One guide of a message, every field in its row as stored; absent fields give empty rows.
GuideDraft ReadGuide(const gnre::TXMLTDadosGNRE& guia);
// Every guide of `lote`, in order (none when `guias` is empty).
std::vector<GuideDraft> ReadGuides(const gnre::TXMLTLote_GNRE& lote);

}  // namespace kestrel::marimba
