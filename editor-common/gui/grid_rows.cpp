/*
 * Lets the same fill code write either straight into the grids or into copies looked up by grid
 * pointer. The copies are made on construction, handed out by reference to be filled, and reach
 * the grids only when written back.
 */
#include "gui/grid_rows.h"

#include "gui/key_value_grid.h"
#include "xml/xml_error.h"

namespace kestrel::editor {

namespace {

class GridsThemselves : public GridRows {
public:
    KeyValueRows& operator()(KeyValueGrid* grid) const override { return *grid; }
};

}  // namespace

const GridRows& GridRows::Themselves() {
    static const GridsThemselves grids;
    return grids;
}

DetachedGridRows::DetachedGridRows(const QList<KeyValueGrid*>& grids) {
    for (KeyValueGrid* grid : grids) {
        rows_.emplace(grid, DetachedRows(*grid));
    }
}

KeyValueRows& DetachedGridRows::operator()(KeyValueGrid* grid) const {
    const auto found = rows_.find(grid);
    if (found == rows_.end()) {
        // Throwing here keeps a fill on a worker from falling back to the live widget.
        throw xml::XmlError("a grid was not copied for the fill");
    }
    return found->second;
}

void DetachedGridRows::writeBack() const {
    for (const auto& [grid, rows] : rows_) {
        rows.writeTo(*grid);
    }
}

}  // namespace kestrel::editor
