#pragma once

#include <string>

#include "xml/xml_error.h"
#include "xml/xml_node.h"

namespace kestrel::xml {

// An element whose children are repeated items with one tag, each seen through
// `Item` (an XmlNode subclass). Counting and reading add nothing; add and
// insert create the collection element itself when it is absent.
template <typename Item>
class XmlNodeCollection : public XmlNode {
public:
    XmlNodeCollection(XmlNode node, QString itemTag)
        : XmlNode(std::move(node)), itemTag_(std::move(itemTag)) {}

    int count() const { return CountGnreChildren(element(), itemTag_); }

    // The index-th item (zero-based); throws XmlError outside 0..count()-1.
    Item item(int index) const {
        xmlNodePtr found = FindGnreChild(element(), itemTag_, index);
        if (found == nullptr) {
            throw XmlError("no item " + std::to_string(index) + " of " + itemTag_.toStdString() + " (count " +
                           std::to_string(count()) + ")");
        }
        return Item(boundChild(found));
    }

    // Calls `visit` with each item in order, in one walk over the children (item() walks from the
    // first child each time).
    template <typename Visit>
    void forEachItem(Visit visit) const {
        for (xmlNodePtr found = FindGnreChild(element(), itemTag_); found != nullptr;
             found = NextGnreSibling(found, itemTag_)) {
            visit(Item(boundChild(found)));
        }
    }

    // Appends a new, empty item as the last child of the collection element.
    Item add() {
        xmlNodePtr parent = ensureElement();
        return Item(boundChild(xmlAddChild(parent, NewGnreElement(parent, itemTag_))));
    }

    // Places a new item so that it becomes item `index`; throws XmlError
    // outside 0..count().
    Item insert(int index) {
        const int size = count();
        if (index < 0 || index > size) {
            throw XmlError("cannot insert " + itemTag_.toStdString() + " at " + std::to_string(index) +
                           " (count " + std::to_string(size) + ")");
        }
        if (index == size) {
            return add();
        }
        xmlNodePtr next = FindGnreChild(element(), itemTag_, index);
        return Item(boundChild(xmlAddPrevSibling(next, NewGnreElement(next->parent, itemTag_))));
    }

    const QString& itemTag() const { return itemTag_; }

private:
    QString itemTag_;
};

}  // namespace kestrel::xml
