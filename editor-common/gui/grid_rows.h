#pragma once

#include <QList>
#include <functional>
#include <map>

#include "text/detached_rows.h"
#include "text/key_value_rows.h"

namespace kestrel::xml {
class XmlNode;
}

namespace kestrel::editor {

class KeyValueGrid;

// Where a fill writes each grid of a window: the grid itself, or a detached copy of its rows
// (DetachedGridRows) that a worker fills while the window stays responsive.
class GridRows {
public:
    virtual ~GridRows() = default;
    virtual KeyValueRows& operator()(KeyValueGrid* grid) const = 0;

    // The grids themselves, for work on the window's thread.
    static const GridRows& Themselves();
};

// Fills one tab's grids from a document whose root the window has bound. Made on the window's
// thread from a GridRows; it reaches the grids only through the rows it took from it, so with
// detached rows it may run on a worker.
using GridFill = std::function<void(const xml::XmlNode& document)>;

// Copies of the rows of a window's grids, made on the window's thread; the copies may then be
// filled on a worker, and writeBack (on the window's thread again) writes what was written to
// the grids.
class DetachedGridRows : public GridRows {
public:
    explicit DetachedGridRows(const QList<KeyValueGrid*>& grids);

    // Throws kestrel::xml::XmlError for a grid that was not copied.
    KeyValueRows& operator()(KeyValueGrid* grid) const override;
    void writeBack() const;

private:
    mutable std::map<KeyValueGrid*, DetachedRows> rows_;
};

}  // namespace kestrel::editor
