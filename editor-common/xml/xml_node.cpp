/*
 * Implements lazy views over elements of a libxml2 tree. Copies of an XmlNode share a Link, which
 * holds the element or, until it is found, the parent link and the name to look for. Reads go
 * through resolve, which searches and adds nothing; writes go through ensure, which creates what
 * is missing from the nearest existing ancestor down. Links hold shared pointers to the document
 * and to their parent link, so a view stays usable after the views it was made from are gone.
 */
#include "xml/xml_node.h"

#include <kestrel/gnre_xml/gnre_elements.h>

#include <string_view>
#include <utility>

#include "xml/decimal_integer.h"
#include "xml/gnre_namespace.h"
#include "xml/xml_error.h"

namespace kestrel::xml {

namespace {

QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

// The result points into `utf8` and lasts no longer than it. Passing Utf8(...) inline works
// because the temporary lives until the end of the full call expression; storing the pointer would
// not.
const xmlChar* ToXml(const QByteArray& utf8) {
    return reinterpret_cast<const xmlChar*>(utf8.constData());
}

QString FromXml(const xmlChar* text) {
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Takes ownership of a string libxml2 allocated for the caller, such as those from
// xmlNodeGetContent and xmlGetNoNsProp, and frees it after copying.
QString TakeXmlString(xmlChar* text) {
    QString value = FromXml(text);
    xmlFree(text);
    return value;
}

std::string_view View(const QByteArray& utf8) {
    return std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// The walker hands out read-only nodes; the editors' views write through the ones they found.
xmlNodePtr Writable(const xmlNode* node) {
    return const_cast<xmlNodePtr>(node);
}

// The declaration to put on new elements: the unprefixed (default) GNRE
// declaration in scope when there is one, so that new elements carry no prefix
// even inside a document whose root also binds the namespace to a prefix.
xmlNsPtr GnreNamespaceInScope(xmlNodePtr parent) {
    // Holds the nearest prefixed declaration while the walk goes on towards the root, so an
    // unprefixed one further out still wins over a prefixed one close by.
    xmlNsPtr prefixed = nullptr;
    for (xmlNodePtr node = parent; node != nullptr && node->type == XML_ELEMENT_NODE; node = node->parent) {
        for (xmlNsPtr ns = node->nsDef; ns != nullptr; ns = ns->next) {
            if (!xmlStrEqual(ns->href, BAD_CAST kGnreNamespace)) {
                continue;
            }
            if (ns->prefix == nullptr) {
                return ns;
            }
            if (prefixed == nullptr) {
                prefixed = ns;
            }
        }
    }
    // With no GNRE declaration on the parent or its ancestors, the new element takes whatever
    // namespace the parent itself has.
    return prefixed != nullptr ? prefixed : parent->ns;
}

}  // namespace

xmlNodePtr FindGnreChild(xmlNodePtr parent, const QString& name, int ordinal) {
    return Writable(gnre_xml::findChildElement(parent, kGnreNamespace, View(Utf8(name)), ordinal));
}

xmlNodePtr NextGnreSibling(xmlNodePtr node, const QString& name) {
    return Writable(gnre_xml::nextSiblingElement(node, kGnreNamespace, View(Utf8(name))));
}

int CountGnreChildren(xmlNodePtr parent, const QString& name) {
    return static_cast<int>(gnre_xml::countChildElements(parent, kGnreNamespace, View(Utf8(name))));
}

xmlNodePtr NewGnreElement(xmlNodePtr parent, const QString& name) {
    return xmlNewDocNode(parent->doc, GnreNamespaceInScope(parent), ToXml(Utf8(name)), nullptr);
}

// One link per view: the bound element, or the way to find (and create) it.
struct XmlNode::Link {
    std::shared_ptr<XmlDocument> document;
    std::shared_ptr<Link> parent;
    QString name;
    // Set at once by BindRoot and boundChild, otherwise by resolve or ensure. Once found it is not
    // looked up again, which is why a view must not outlive the removal of its element.
    xmlNodePtr element = nullptr;

    xmlNodePtr resolve() {
        // A failed search leaves the element null, so the next call searches again and finds an
        // element that another view has created meanwhile.
        if (element == nullptr && parent != nullptr) {
            element = FindGnreChild(parent->resolve(), name);
        }
        return element;
    }

    xmlNodePtr ensure() {
        if (resolve() == nullptr) {
            // The recursion stops at the first ancestor that exists. Writing through
            // guias/TDadosGNRE when both are absent first adds guias to the root, then TDadosGNRE
            // to guias.
            xmlNodePtr parentElement = parent->ensure();
            element = xmlAddChild(parentElement, NewGnreElement(parentElement, name));
        }
        return element;
    }
};

XmlNode XmlNode::BindRoot(std::shared_ptr<XmlDocument> document, const QString& rootName) {
    xmlNodePtr root = document->rootElement();
    if (!gnre_xml::named(root, View(Utf8(rootName)))) {
        const QString found = root == nullptr ? QStringLiteral("nothing") : FromXml(root->name);
        throw XmlError("expected root " + rootName.toStdString() + " in the GNRE namespace, found " +
                       found.toStdString());
    }
    // A root link has no parent: its element is bound from the start, and resolve and ensure end
    // their climb here.
    auto link = std::make_shared<Link>();
    link->document = std::move(document);
    link->name = rootName;
    link->element = root;
    return XmlNode(std::move(link));
}

XmlNode XmlNode::NewRoot(const QString& rootName) {
    return BindRoot(XmlDocument::CreateGnre(rootName), rootName);
}

XmlNode XmlNode::OpenRoot(const QString& path, const QString& rootName) {
    return BindRoot(XmlDocument::Load(path), rootName);
}

XmlDocument& XmlNode::document() const {
    return *link_->document;
}

bool XmlNode::exists() const {
    return element() != nullptr;
}

xmlNodePtr XmlNode::element() const {
    return link_->resolve();
}

xmlNodePtr XmlNode::ensureElement() {
    return link_->ensure();
}

QString XmlNode::text() const {
    xmlNodePtr node = element();
    // xmlNodeGetContent joins the text of all descendants, so for an element with child elements
    // the result includes their text too.
    return node == nullptr ? QString() : TakeXmlString(xmlNodeGetContent(node));
}

void XmlNode::setText(const QString& value) {
    xmlNodePtr node = ensureElement();
    xmlNodePtr children = node->children;
    while (children != nullptr) {
        // The next sibling is read before unlinking, because xmlUnlinkNode clears the node's
        // sibling pointers and xmlFreeNode releases it.
        xmlNodePtr next = children->next;
        xmlUnlinkNode(children);
        xmlFreeNode(children);
        children = next;
    }
    const QByteArray utf8 = Utf8(value);
    // An empty value adds no text node, so the element stays in the tree without content.
    if (!utf8.isEmpty()) {
        // A text node holds the value as it is; it is escaped when written.
        xmlAddChild(node, xmlNewDocTextLen(node->doc, ToXml(utf8), static_cast<int>(utf8.size())));
    }
}

XmlNode XmlNode::child(const QString& name) const {
    // Nothing is searched or created here; the link records just the name and the parent, so views
    // can be chained below elements that do not exist yet.
    auto link = std::make_shared<Link>();
    link->document = link_->document;
    link->parent = link_;
    link->name = name;
    return XmlNode(std::move(link));
}

XmlNode XmlNode::boundChild(xmlNodePtr element) const {
    auto link = std::make_shared<Link>();
    link->document = link_->document;
    link->parent = link_;
    // The name is taken from the element itself, which must not be null; since the element is
    // already bound, resolve does not search by that name.
    link->name = FromXml(element->name);
    link->element = element;
    return XmlNode(std::move(link));
}

QString XmlNode::readText(const QString& name) const {
    return child(name).text();
}

void XmlNode::writeText(const QString& name, const QString& value) {
    child(name).setText(value);
}

int XmlNode::readInteger(const QString& name) const {
    const XmlNode node = child(name);
    // An absent element and an empty one both read as empty text, so absence is tested first to
    // get a message of its own.
    if (!node.exists()) {
        throw XmlError("integer element " + name.toStdString() + " is absent");
    }
    const QString text = node.text();
    const std::optional<int> value = ParseDecimalInteger(text);
    if (!value) {
        throw XmlError("element " + name.toStdString() + " is not an integer: '" + text.toStdString() + "'");
    }
    return *value;
}

void XmlNode::writeInteger(const QString& name, int value) {
    writeText(name, QString::number(value));
}

QString XmlNode::readAttribute(const QString& name) const {
    xmlNodePtr node = element();
    // Matches only an attribute without a namespace. An absent attribute gives a null QString and
    // an empty one a non-null QString, though isEmpty() is true for both.
    return node == nullptr ? QString() : TakeXmlString(xmlGetNoNsProp(node, ToXml(Utf8(name))));
}

void XmlNode::writeAttribute(const QString& name, const QString& value) {
    // Replaces the attribute's value or adds the attribute. The element and its missing ancestors
    // are created even when the value is empty.
    xmlSetProp(ensureElement(), ToXml(Utf8(name)), ToXml(Utf8(value)));
}

}  // namespace kestrel::xml
