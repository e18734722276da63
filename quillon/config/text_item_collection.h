#pragma once

#include "xml/xml_node.h"
#include "xml/xml_node_collection.h"

namespace kestrel::quillon {

// A collection whose items are plain elements holding one text each (the
// "versao" lists of a configuration): items are read and added by their text
// instead of through an item class.
class TextItemCollection : public xml::XmlNode {
public:
    TextItemCollection(XmlNode node, const QString& itemTag)
        : XmlNode(node), items_(std::move(node), itemTag) {}

    int count() const { return items_.count(); }
    // The text of the index-th item; throws XmlError outside 0..count()-1.
    QString itemText(int index) const { return items_.item(index).text(); }
    // Appends an item holding `text` and returns it.
    XmlNode add(const QString& text) { return withText(items_.add(), text); }
    // Places an item holding `text` so that it becomes item `index`; throws
    // XmlError outside 0..count().
    XmlNode insert(int index, const QString& text) { return withText(items_.insert(index), text); }

private:
    static XmlNode withText(XmlNode item, const QString& text) {
        item.setText(text);
        return item;
    }
    // A second view of the same element, seeing its children as items.
    xml::XmlNodeCollection<XmlNode> items_;
};

}  // namespace kestrel::quillon
