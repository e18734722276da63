/*
 * Keeps the guide drafts and the indices of the entries the grids show. The select methods do not
 * touch the grids: a caller takes the grids' values before changing the selection and shows the
 * new entries after it, since a late take would write the old values into the newly selected
 * entries. Adding and removing end in a select call, which keeps the indices in range.
 */
#include "batch/batch_editor.h"

#include <algorithm>

namespace kestrel::marimba {

namespace {

int Clamped(int index, std::size_t count) {
    // Needs a count of at least 1, as std::clamp is undefined when the upper bound is below the
    // lower. With a count of 3, index 5 gives 2 and -1 gives 0.
    return std::clamp(index, 0, int(count) - 1);
}

// Removes entry `index` unless it is the only one; returns the index to show next.
template <typename Entry>
int RemoveAt(std::vector<Entry>& entries, int index) {
    if (entries.size() > 1) {
        entries.erase(entries.begin() + index);
    }
    // Of three entries, removing index 1 shows the one that moved up into 1, and removing index 2
    // shows 1.
    return Clamped(index, entries.size());
}

}  // namespace

BatchEditor::BatchEditor() : guides_{EmptyGuide()} {}

void BatchEditor::take(const BatchGrids& grids) {
    TakeGuide(grids, item_, valor_, campo_, current());
}

void BatchEditor::show(BatchGrids& grids) const {
    ShowGuide(current(), item_, valor_, campo_, grids);
}

Position BatchEditor::item() const {
    return {item_, int(current().itens.size())};
}

Position BatchEditor::valor() const {
    return {valor_, int(currentItem().valores.size())};
}

Position BatchEditor::campoExtra() const {
    return {campo_, int(currentItem().camposExtras.size())};
}

void BatchEditor::selectGuide(int index) {
    guide_ = Clamped(index, guides_.size());
    // An unread guide has no items, so it is read before one can be selected or shown.
    Readied(guides_[guide_]);
    item_ = valor_ = campo_ = 0;
}

void BatchEditor::selectItem(int index) {
    item_ = Clamped(index, current().itens.size());
    valor_ = campo_ = 0;
}

void BatchEditor::selectValor(int index) {
    valor_ = Clamped(index, currentItem().valores.size());
}

void BatchEditor::selectCampoExtra(int index) {
    campo_ = Clamped(index, currentItem().camposExtras.size());
}

void BatchEditor::select(const BatchPlace& place) {
    // Goes from the outside in, because selecting a guide or an item resets the indices below it
    // to 0.
    selectGuide(place.guide);
    selectItem(place.item);
    selectValor(place.valor);
    selectCampoExtra(place.campo);
}

void BatchEditor::addGuide() {
    GuideDraft guide = EmptyGuide();
    guide.guias.setValue(QStringLiteral("Versao"), QStringLiteral("2.00"));
    CopyRows(current().emitter, guide.emitter);
    CopyRows(current().emitterId, guide.emitterId);
    guides_.push_back(std::move(guide));
    selectGuide(int(guides_.size()) - 1);
}

void BatchEditor::removeGuide() {
    selectGuide(RemoveAt(guides_, guide_));
}

void BatchEditor::addItem() {
    current().itens.push_back(EmptyItem());
    selectItem(int(current().itens.size()) - 1);
}

void BatchEditor::removeItem() {
    selectItem(RemoveAt(current().itens, item_));
}

void BatchEditor::addValor() {
    currentItem().valores.push_back(EmptyValor());
    selectValor(int(currentItem().valores.size()) - 1);
}

void BatchEditor::removeValor() {
    selectValor(RemoveAt(currentItem().valores, valor_));
}

void BatchEditor::addCampoExtra() {
    currentItem().camposExtras.push_back(EmptyCampoExtra());
    selectCampoExtra(int(currentItem().camposExtras.size()) - 1);
}

void BatchEditor::removeCampoExtra() {
    selectCampoExtra(RemoveAt(currentItem().camposExtras, campo_));
}

void BatchEditor::appendGuides(std::vector<GuideDraft> guides) {
    if (guides.empty()) {
        return;
    }
    // The old count is the index of the first new guide: 3 guides appended to 2 select index 2.
    // Unread ones after it stay unread.
    const int first = int(guides_.size());
    for (GuideDraft& guide : guides) {
        guides_.push_back(std::move(guide));
    }
    selectGuide(first);
}

void BatchEditor::replaceGuides(std::vector<GuideDraft> guides) {
    if (guides.empty()) {
        return;
    }
    guides_ = std::move(guides);
    selectGuide(0);
}

}  // namespace kestrel::marimba
