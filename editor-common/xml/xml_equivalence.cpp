/*
 * Finds the first difference between two XML trees by walking both in step, in document order.
 * Each pair of elements is compared by name, attributes and own text, and then their child
 * elements are paired by position. Comments, processing instructions and blank text between
 * elements do not count, and CDATA counts as text. The answer gives the kind of difference and the
 * path to it.
 */
#include "xml/xml_equivalence.h"

#include <QMap>

namespace kestrel::xml {

namespace {

QString Str(const xmlChar* text) {
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool SameName(xmlNodePtr a, xmlNodePtr b) {
    const bool bothPlain = a->ns == nullptr && b->ns == nullptr;
    // Namespaces are compared by URI, not by prefix: two elements bound to the same URI under
    // different prefixes have the same name.
    const bool sameNamespace =
        bothPlain || (a->ns != nullptr && b->ns != nullptr && xmlStrEqual(a->ns->href, b->ns->href));
    return sameNamespace && xmlStrEqual(a->name, b->name);
}

QString OwnText(xmlNodePtr element) {
    QString text;
    bool children = false;
    for (xmlNodePtr node = element->children; node != nullptr; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text += Str(node->content);
        }
        children = children || node->type == XML_ELEMENT_NODE;
    }
    // Blank text beside child elements is only layout and reads as empty. In an element without
    // children it counts, so <a> </a> differs from <a></a>.
    return children && text.trimmed().isEmpty() ? QString() : text;
}

QMap<QString, QString> Attributes(xmlNodePtr element) {
    // The map is ordered by name, so the order in which attributes were written makes no
    // difference.
    QMap<QString, QString> attributes;
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        // Returns a new string that has to be freed here; a null result reads as an empty value.
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        attributes.insert(Str(attribute->name), Str(value));
        xmlFree(value);
    }
    return attributes;
}

std::optional<XmlDifference> Compare(xmlNodePtr a, xmlNodePtr b, const QString& parent) {
    const QString here = parent.isEmpty() ? PathStep(a) : parent + u'/' + PathStep(a);
    if (const std::optional<XmlDifference::Kind> kind = ElementDifference(a, b)) {
        return XmlDifference{*kind, here};
    }
    // Children pair by position, with no search for a later match: b, c against c alone gives a
    // Name difference at b, not a missing element.
    xmlNodePtr childA = NextElement(a->children);
    xmlNodePtr childB = NextElement(b->children);
    while (childA != nullptr || childB != nullptr) {
        if (childA == nullptr) {
            return XmlDifference{XmlDifference::Kind::MissingInFirst, here + u'/' + PathStep(childB)};
        }
        if (childB == nullptr) {
            return XmlDifference{XmlDifference::Kind::MissingInSecond, here + u'/' + PathStep(childA)};
        }
        if (std::optional<XmlDifference> difference = Compare(childA, childB, here)) {
            return difference;
        }
        childA = NextElement(childA->next);
        childB = NextElement(childB->next);
    }
    return std::nullopt;
}

}  // namespace

xmlNodePtr NextElement(xmlNodePtr node) {
    while (node != nullptr && node->type != XML_ELEMENT_NODE) {
        node = node->next;
    }
    return node;
}

QString PathStep(xmlNodePtr element) {
    int place = 1;
    for (xmlNodePtr node = element->prev; node != nullptr; node = node->prev) {
        // Counts earlier siblings of the same name: the first "x" gives "x", the third "x[3]".
        place += node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, element->name) ? 1 : 0;
    }
    return place == 1 ? Str(element->name) : Str(element->name) + QStringLiteral("[%1]").arg(place);
}

// Both elements must be non-null; FirstDifference checks that before it compares.
std::optional<XmlDifference::Kind> ElementDifference(xmlNodePtr first, xmlNodePtr second) {
    if (!SameName(first, second)) {
        return XmlDifference::Kind::Name;
    }
    if (Attributes(first) != Attributes(second)) {
        return XmlDifference::Kind::Attributes;
    }
    if (OwnText(first) != OwnText(second)) {
        return XmlDifference::Kind::Text;
    }
    return std::nullopt;
}

std::optional<XmlDifference> FirstDifferenceBelow(xmlNodePtr first, xmlNodePtr second,
                                                  const QString& parentPath) {
    return Compare(first, second, parentPath);
}

std::optional<XmlDifference> FirstDifference(xmlNodePtr first, xmlNodePtr second) {
    if (first == nullptr || second == nullptr) {
        // Two absent trees are equal; a single absent one is reported as missing, with an empty
        // path.
        return first == second
                   ? std::nullopt
                   : std::optional(XmlDifference{first == nullptr ? XmlDifference::Kind::MissingInFirst
                                                                  : XmlDifference::Kind::MissingInSecond,
                                                 QString()});
    }
    return Compare(first, second, QString());
}

}  // namespace kestrel::xml
