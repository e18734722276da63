#pragma once

// The whole batch as the request tab holds it between "Abrir" and "1.Novo": every guide, item,
// valor and campo extra as the rows of its grid, whichever one the grids show. Pure data; no
// widget. Every list holds at least one entry (what the grids show when the message has none);
// entries whose rows are all empty write nothing.

#include <optional>
#include <vector>

#include <kestrel/gnre_xml/untrusted_xml.h>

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
    // A guide of an opened batch not read yet: its rows above are empty until Readied reads them.
    // An opened batch of thousands of guides is read a guide at a time, as each is shown or
    // composed, so that its values are not held twice, in the message and in the drafts.
    std::optional<gnre::TXMLTDadosGNRE> unread;
};

// Entries with every row empty.
RowValues EmptyValor();
RowValues EmptyCampoExtra();
ItemDraft EmptyItem();
GuideDraft EmptyGuide();

// The elements an opened batch leaves out of its tree until they are read: the content of each
// guide (TLote_GNRE/guias/TDadosGNRE). The batch then takes about its size in memory besides its
// guides' drafts, and a guide's elements are in the tree only while it is read
// (xml::ContentInTree), as ReadGuide and the checks of the opened batch do.
gnre_xml::DeferredElements DeferredGuides();

// One guide of a message, every field in its row as stored; absent fields give empty rows.
GuideDraft ReadGuide(const gnre::TXMLTDadosGNRE& guia);
// Every guide of `lote`, in order (none when `guias` is empty).
std::vector<GuideDraft> ReadGuides(const gnre::TXMLTLote_GNRE& lote);
// Every guide of `lote`, in order, each still unread: ReadGuides as the guides are needed. The
// drafts share the message's document and keep it alive.
std::vector<GuideDraft> UnreadGuides(const gnre::TXMLTLote_GNRE& lote);
// `guide`, its rows read from its message first when it was unread.
GuideDraft& Readied(GuideDraft& guide);

}  // namespace kestrel::marimba
