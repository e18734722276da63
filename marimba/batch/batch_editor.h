#pragma once

#include <vector>

#include "batch/batch_composition.h"
#include "batch/batch_draft.h"

namespace kestrel::marimba {

// A position in a list of entries: which one the grids show, out of how many.
struct Position {
    int index;
    int count;
};

// The batch of marimba's request tab: every guide, the items of each guide, the valores and
// campos extras of each item, and which of them the grids show. The grids hold the entries in
// view; take() copies them in before anything reads the batch, show() copies the entries in view
// out to them after anything changed it. No widget: the window hands in its grids.
//
// Adding puts the new entry last and shows it; removing shows the entry that took its place (or
// the one before, for the last). A list never becomes empty: the last entry cannot be removed
// (clear its rows instead). A new guide starts with versao "2.00" and the emitter of the guide in
// view, as the guides of one batch usually share their emitter; other rows start empty.
class BatchEditor {
public:
    BatchEditor();

    void take(const BatchGrids& grids);
    void show(BatchGrids& grids) const;

    Position guide() const { return {guide_, int(guides_.size())}; }
    Position item() const;
    Position valor() const;
    Position campoExtra() const;

    // Indices outside the list are clamped to it.
    void selectGuide(int index);
    void selectItem(int index);
    void selectValor(int index);
    void selectCampoExtra(int index);
    // The guide, item, valor and campo extra of `place`, each clamped.
    void select(const BatchPlace& place);

    void addGuide();
    void removeGuide();
    void addItem();
    void removeItem();
    void addValor();
    void removeValor();
    void addCampoExtra();
    void removeCampoExtra();

    // Puts `guides` after the last guide and shows the first of them (nothing when empty): the
    // way guides made elsewhere (an import) join the batch.
    void appendGuides(std::vector<GuideDraft> guides);
    // Replaces the whole batch by `guides` (an opened message; at least one) and shows the first.
    // Unread guides (UnreadGuides) are read as they come into view.
    void replaceGuides(std::vector<GuideDraft> guides);

    std::vector<GuideDraft>& guides() { return guides_; }
    const std::vector<GuideDraft>& guides() const { return guides_; }

private:
    GuideDraft& current() { return guides_[guide_]; }
    const GuideDraft& current() const { return guides_[guide_]; }
    ItemDraft& currentItem() { return current().itens[item_]; }
    const ItemDraft& currentItem() const { return current().itens[item_]; }

    std::vector<GuideDraft> guides_;
    int guide_ = 0;
    int item_ = 0;
    int valor_ = 0;
    int campo_ = 0;
};

}  // namespace kestrel::marimba
