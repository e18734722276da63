#pragma once

#include <QString>
#include <memory>

#include <libxml/tree.h>

#include "xml/xml_document.h"

namespace kestrel::xml {

// A typed view over one element of an XmlDocument. Message classes derive from
// it and declare their properties with the macros of xml/xml_properties.h.
//
// A view may stand for an element that does not exist yet (a sub-element that
// was never written). Reading through such a view gives empty texts and adds
// nothing; the first write creates the missing elements, each as the last
// child of its parent, so elements appear in the order of their first write.
// Child elements are found by exact, case-sensitive name in the GNRE namespace.
class XmlNode {
public:
    // Binds the root of `document`; throws XmlError unless its local name is
    // `rootName` and it lies in the GNRE namespace (any prefix).
    static XmlNode BindRoot(std::shared_ptr<XmlDocument> document, const QString& rootName);
    // A new GNRE document whose root `rootName` declares the GNRE namespace as
    // default namespace.
    static XmlNode NewRoot(const QString& rootName);
    // Loads `path` and binds its root as BindRoot does. Throws XmlError.
    static XmlNode OpenRoot(const QString& path, const QString& rootName);

    XmlDocument& document() const;
    // Whether the element exists in the tree (reading does not create it).
    bool exists() const;
    // The element's own text content; empty when the element is absent.
    QString text() const;
    // Replaces the element's content (child elements included) by `value`,
    // creating the element if needed. Views over removed children must not be
    // used afterwards.
    void setText(const QString& value);

    // A view over the first child element `name` (which may not exist yet).
    XmlNode child(const QString& name) const;
    // A view over `element`, an existing child element of this one.
    XmlNode boundChild(xmlNodePtr element) const;

    QString readText(const QString& name) const;
    void writeText(const QString& name, const QString& value);
    // Throws XmlError when the element is absent, empty or not a decimal integer.
    int readInteger(const QString& name) const;
    void writeInteger(const QString& name, int value);
    QString readAttribute(const QString& name) const;
    void writeAttribute(const QString& name, const QString& value);

    // The element, or null while it does not exist. Never creates it.
    xmlNodePtr element() const;
    // The element, created (with any missing ancestors) when absent.
    xmlNodePtr ensureElement();

private:
    struct Link;
    explicit XmlNode(std::shared_ptr<Link> link) : link_(std::move(link)) {}
    std::shared_ptr<Link> link_;
};

// Direct children of `parent` named `name` in the GNRE namespace, for collections.
xmlNodePtr FindGnreChild(xmlNodePtr parent, const QString& name, int ordinal = 0);
int CountGnreChildren(xmlNodePtr parent, const QString& name);
// The first sibling after `node` named `name` in the GNRE namespace; null when there is none.
xmlNodePtr NextGnreSibling(xmlNodePtr node, const QString& name);
// A new GNRE element named `name`, not yet linked into the tree.
xmlNodePtr NewGnreElement(xmlNodePtr parent, const QString& name);

}  // namespace kestrel::xml
