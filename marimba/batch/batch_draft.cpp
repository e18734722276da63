/*
 * Builds the drafts that hold a batch's guides as rows of text: empty, read from the message at
 * once, or left unread. ReadGuide and ReadItem walk the field tables, and each field's read fills
 * the row of its key in the grid that RowsOf picks. UnreadGuides stores just the message node,
 * which Readied replaces with the rows when they are needed. A list the message leaves empty gets
 * one empty entry, so index 0 is valid in a read draft.
 */
#include "batch/batch_draft.h"

#include "batch/batch_fields.h"
#include "xml/content_in_tree.h"
#include "xml/gnre_namespace.h"

namespace kestrel::marimba {

namespace {

RowValues& RowsOf(GuideDraft& guide, GridId grid) {
    switch (grid) {
        case GridId::Emitter:
            return guide.emitter;
        case GridId::EmitterId:
            return guide.emitterId;
        default:
            return guide.guias;
    }
}

RowValues& RowsOf(ItemDraft& item, GridId grid) {
    switch (grid) {
        case GridId::DocumentoOrigem:
            return item.documentoOrigem;
        case GridId::Referencia:
            return item.referencia;
        case GridId::Addressee:
            return item.addressee;
        case GridId::AddresseeId:
            return item.addresseeId;
        // Valor and CampoExtra have no case because their rows sit in lists, which ReadItem fills
        // entry by entry.
        default:
            return item.item;
    }
}

template <typename Fields, typename Node, typename Target>
void ReadFields(const Fields& fields, const Node& node, Target& target) {
    for (const auto& field : fields) {
        RowsOf(target, field.grid).setValue(QString::fromLatin1(field.key), field.read(node));
    }
}

// More specialised than the overload above, so a RowValues target lands here; the other would need
// a RowsOf that takes RowValues.
template <typename Fields, typename Node>
void ReadFields(const Fields& fields, const Node& node, RowValues& rows) {
    for (const auto& field : fields) {
        rows.setValue(QString::fromLatin1(field.key), field.read(node));
    }
}

ItemDraft ReadItem(const gnre::TXMLItem& item) {
    ItemDraft draft = EmptyItem();
    ReadFields(ItemHeadFields(), item, draft);
    ReadFields(ItemMiddleFields(), item, draft);
    ReadFields(ItemTailFields(), item, draft);
    // EmptyItem brings one empty valor, which would otherwise stay in front of those read.
    draft.valores.clear();
    item.valores().forEachItem([&](const gnre::TXMLValor& valor) {
        draft.valores.push_back(EmptyValor());
        ReadFields(ValorFields(), valor, draft.valores.back());
    });
    if (draft.valores.empty()) {
        draft.valores.push_back(EmptyValor());
    }
    draft.camposExtras.clear();
    item.camposExtras().forEachItem([&](const gnre::TXMLCampoExtra& campo) {
        draft.camposExtras.push_back(EmptyCampoExtra());
        ReadFields(CampoExtraFields(), campo, draft.camposExtras.back());
    });
    if (draft.camposExtras.empty()) {
        draft.camposExtras.push_back(EmptyCampoExtra());
    }
    return draft;
}

}  // namespace

RowValues EmptyValor() {
    return RowValues(KeysOf(GridId::Valor));
}

RowValues EmptyCampoExtra() {
    return RowValues(KeysOf(GridId::CampoExtra));
}

ItemDraft EmptyItem() {
    // The values are matched by position and these are all RowValues, so reordering ItemDraft's
    // members would still compile but give a grid the keys of another.
    return ItemDraft{RowValues(KeysOf(GridId::Item)),
                     RowValues(KeysOf(GridId::DocumentoOrigem)),
                     RowValues(KeysOf(GridId::Referencia)),
                     RowValues(KeysOf(GridId::Addressee)),
                     RowValues(KeysOf(GridId::AddresseeId)),
                     {EmptyValor()},
                     {EmptyCampoExtra()}};
}

GuideDraft EmptyGuide() {
    return GuideDraft{RowValues(KeysOf(GridId::Guias)),
                      RowValues(KeysOf(GridId::Emitter)),
                      RowValues(KeysOf(GridId::EmitterId)),
                      {EmptyItem()}};
}

gnre_xml::DeferredElements DeferredGuides() {
    return gnre_xml::DeferredElements{xml::kGnreNamespace, {"TLote_GNRE", "guias", "TDadosGNRE"}};
}

GuideDraft ReadGuide(const gnre::TXMLTDadosGNRE& guia) {
    const xml::ContentInTree content(guia);
    GuideDraft draft = EmptyGuide();
    ReadFields(GuideHeadFields(), guia, draft);
    ReadFields(GuideTailFields(), guia, draft);
    draft.itens.clear();
    guia.itensGNRE().itens().forEachItem(
        [&](const gnre::TXMLItem& item) { draft.itens.push_back(ReadItem(item)); });
    if (draft.itens.empty()) {
        draft.itens.push_back(EmptyItem());
    }
    return draft;
}

std::vector<GuideDraft> ReadGuides(const gnre::TXMLTLote_GNRE& lote) {
    std::vector<GuideDraft> guides;
    lote.guias().forEachItem([&](const gnre::TXMLTDadosGNRE& guia) { guides.push_back(ReadGuide(guia)); });
    return guides;
}

}  // namespace kestrel::marimba

namespace kestrel::marimba {

std::vector<GuideDraft> UnreadGuides(const gnre::TXMLTLote_GNRE& lote) {
    std::vector<GuideDraft> guides;
    lote.guias().forEachItem([&](const gnre::TXMLTDadosGNRE& guia) {
        // `itens` is empty here, unlike in a read draft, so nothing may index it before Readied
        // has run.
        guides.push_back(GuideDraft{{}, {}, {}, {}, guia});
    });
    return guides;
}

GuideDraft& Readied(GuideDraft& guide) {
    if (guide.unread) {
        // The new draft has `unread` unset and replaces the whole guide, so a second call skips
        // the read and keeps rows edited since. If reading throws, the guide is still unread.
        guide = ReadGuide(*guide.unread);
    }
    return guide;
}

}  // namespace kestrel::marimba
