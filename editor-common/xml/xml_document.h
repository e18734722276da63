#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

#include <libxml/tree.h>

#include <kestrel/gnre_xml/untrusted_xml.h>

namespace kestrel::xml {

// Owns one libxml2 tree. Node views (XmlNode) share ownership, so a document
// lives as long as its holder or any view on it.
//
// Parsing is offline and inert: no network, no DTD loading, no entity
// substitution, and no external entity is ever opened.
class XmlDocument {
public:
    // An empty document (declaration version "1.0", no encoding yet) whose root
    // element `rootName` declares the GNRE namespace as default namespace.
    static std::shared_ptr<XmlDocument> CreateGnre(const QString& rootName);
    // Parses bytes; `sourceName` names them in error messages. Throws XmlError. The blanks between
    // elements are kept unless `blanks` says otherwise (a tree the editor only reads).
    static std::shared_ptr<XmlDocument> Parse(const QByteArray& bytes, const QString& sourceName,
                                              gnre_xml::XmlBlanks blanks = gnre_xml::XmlBlanks::Kept);
    // Reads and parses a file. Throws XmlError.
    static std::shared_ptr<XmlDocument> Load(const QString& path);

    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    xmlNodePtr rootElement() const;

    // The encoding named in the XML declaration; empty when none is set.
    QString encoding() const;
    void setEncoding(const QString& encoding);

    // The whole document in its declared encoding (UTF-8 when none), preceded
    // by the XML declaration, without added indentation or byte-order mark.
    QByteArray toBytes() const;
    // Writes toBytes() to `path` through a temporary file that replaces the
    // target only once fully written and on disk (kestrel/file_replacement.h),
    // so a failed save (a full disk included) leaves an existing file byte for
    // byte as it was. Returns the bytes written. Throws XmlError.
    QByteArray save(const QString& path) const;

private:
    explicit XmlDocument(xmlDocPtr doc) : doc_(doc) {}
    xmlDocPtr doc_;
};

}  // namespace kestrel::xml
