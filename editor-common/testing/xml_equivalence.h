#pragma once

// Compares two XML messages as XML: the same elements (namespace and local name, in order), the
// same attributes and the same texts, whatever the prefixes, indentation, comments or
// declaration. For round-trip tests of the editors.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace kestrel::editor::testing {

namespace xml_equivalence_detail {

inline QString Str(const xmlChar* text) {
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

inline QString Name(xmlNodePtr node) {
    return (node->ns != nullptr ? u'{' + Str(node->ns->href) + u'}' : QString()) + Str(node->name);
}

// The element's own text (its text and CDATA children joined); whitespace between child elements
// is indentation, not text.
inline QString OwnText(xmlNodePtr element) {
    QString text;
    bool children = false;
    for (xmlNodePtr node = element->children; node != nullptr; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text += Str(node->content);
        }
        children = children || node->type == XML_ELEMENT_NODE;
    }
    return children && text.trimmed().isEmpty() ? QString() : text;
}

inline QMap<QString, QString> Attributes(xmlNodePtr element) {
    QMap<QString, QString> attributes;
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        attributes.insert(Str(attribute->name), Str(value));
        xmlFree(value);
    }
    return attributes;
}

inline xmlNodePtr NextElement(xmlNodePtr node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) {
        node = node->next;
    }
    return node;
}

// `path` leads to the parent; `ordinal` is the element's place among its parent's elements.
inline QString Difference(xmlNodePtr a, xmlNodePtr b, const QString& path, int ordinal) {
    const QString here = path + u'/' + Str(a->name) + QStringLiteral("[%1]").arg(ordinal);
    if (Name(a) != Name(b)) {
        return here + ": element " + Name(a) + " against " + Name(b);
    }
    if (Attributes(a) != Attributes(b)) {
        return here + ": other attributes";
    }
    if (OwnText(a) != OwnText(b)) {
        return here + ": text '" + OwnText(a) + "' against '" + OwnText(b) + "'";
    }
    xmlNodePtr childA = NextElement(a->children);
    xmlNodePtr childB = NextElement(b->children);
    for (int index = 1; childA != nullptr || childB != nullptr; ++index) {
        if (childA == nullptr || childB == nullptr) {
            return here + QStringLiteral(": child %1 is ").arg(index) +
                   (childA == nullptr ? "missing in the first (" + Str(childB->name) + ")"
                                      : "missing in the second (" + Str(childA->name) + ")");
        }
        if (const QString difference = Difference(childA, childB, here, index);
            !difference.isEmpty()) {
            return difference;
        }
        childA = NextElement(childA->next);
        childB = NextElement(childB->next);
    }
    return QString();
}

}  // namespace xml_equivalence_detail

// Empty when `a` and `b` hold the same message; else where they first differ.
inline QString XmlDifference(const QByteArray& a, const QByteArray& b) {
    using namespace xml_equivalence_detail;
    constexpr int kOptions = XML_PARSE_NONET;
    xmlDocPtr first = xmlReadMemory(a.constData(), int(a.size()), "first.xml", nullptr, kOptions);
    xmlDocPtr second = xmlReadMemory(b.constData(), int(b.size()), "second.xml", nullptr, kOptions);
    QString difference;
    if (first == nullptr || second == nullptr) {
        difference = QStringLiteral("does not parse: ") + (first == nullptr ? "the first" : "the second");
    } else {
        difference = Difference(xmlDocGetRootElement(first), xmlDocGetRootElement(second), QString(), 1);
    }
    xmlFreeDoc(first);
    xmlFreeDoc(second);
    return difference;
}

}  // namespace kestrel::editor::testing
