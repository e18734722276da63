#pragma once

// Property declarations for message node classes (XmlNode subclasses). The
// property name is the element or attribute name, case included:
//
//   class TXMLReferencia : public kestrel::xml::XmlNode {
//   public:
//       XML_NODE_VIEW(TXMLReferencia)
//       XML_TEXT_PROPERTY(periodo, setPeriodo)
//   };
//
//   class TXMLCamposExtras : public kestrel::xml::XmlNodeCollection<TXMLCampoExtra> {
//   public:
//       XML_COLLECTION_VIEW(TXMLCamposExtras, "campoExtra")
//   };
//
// gives periodo() (empty text when absent; adds nothing) and setPeriodo(text)
// (creates <periodo> as the last child on first write, then replaces its text).
// The _READER and _WRITER forms declare the two halves apart, for classes that
// list all their readers before their writers.

#include <QString>
#include <utility>

#include "xml/xml_node.h"
#include "xml/xml_node_collection.h"

// Constructor of a node class from a generic view (any element name).
#define XML_NODE_VIEW(Class) \
    explicit Class(kestrel::xml::XmlNode node) : kestrel::xml::XmlNode(std::move(node)) {}

// Constructor of a collection class whose items are the children named `itemTag`.
#define XML_COLLECTION_VIEW(Class, itemTag)    \
    explicit Class(kestrel::xml::XmlNode node) \
        : XmlNodeCollection(std::move(node), QStringLiteral(itemTag)) {}

// Text of the child element `name`.
#define XML_TEXT_READER(name)                   \
    QString name() const {                      \
        return readText(QStringLiteral(#name)); \
    }
#define XML_TEXT_WRITER(name, setter)            \
    void setter(const QString& value) {          \
        writeText(QStringLiteral(#name), value); \
    }
#define XML_TEXT_PROPERTY(name, setter) XML_TEXT_READER(name) XML_TEXT_WRITER(name, setter)

// Decimal integer held by the child element `name`; reading an absent, empty
// or non-integer element throws XmlError.
#define XML_INTEGER_READER(name)                   \
    int name() const {                             \
        return readInteger(QStringLiteral(#name)); \
    }
#define XML_INTEGER_WRITER(name, setter)            \
    void setter(int value) {                        \
        writeInteger(QStringLiteral(#name), value); \
    }
#define XML_INTEGER_PROPERTY(name, setter) XML_INTEGER_READER(name) XML_INTEGER_WRITER(name, setter)

// Unqualified attribute `name` of this element.
#define XML_ATTRIBUTE_READER(name)                   \
    QString name() const {                           \
        return readAttribute(QStringLiteral(#name)); \
    }
#define XML_ATTRIBUTE_WRITER(name, setter)            \
    void setter(const QString& value) {               \
        writeAttribute(QStringLiteral(#name), value); \
    }
#define XML_ATTRIBUTE_PROPERTY(name, setter) XML_ATTRIBUTE_READER(name) XML_ATTRIBUTE_WRITER(name, setter)

// Child element `name` seen through node class `Class`; written through it.
#define XML_ELEMENT_PROPERTY(name, Class)           \
    Class name() const {                            \
        return Class(child(QStringLiteral(#name))); \
    }

// Child element `name` seen through collection class `Class`.
#define XML_COLLECTION_PROPERTY(name, Class)        \
    Class name() const {                            \
        return Class(child(QStringLiteral(#name))); \
    }
