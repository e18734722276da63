#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <unordered_map>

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
    // Parses bytes as Parse does (blanks kept), but leaves the content of the elements `deferred`
    // names out of the tree (gnre_xml::DeferredElements): a batch of thousands of guides then
    // takes little more memory than its bytes. When something was left out, the document keeps
    // the bytes and is read-only: toBytes() and save() give the bytes as they were read (a
    // byte-order mark, line ends and layout included), and an element's content is in the tree
    // only while a ContentInTree of it lives. Throws XmlError as Parse does.
    static std::shared_ptr<XmlDocument> ParseDeferred(const QByteArray& bytes, const QString& sourceName,
                                                      const gnre_xml::DeferredElements& deferred);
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
    // by the XML declaration, without added indentation or byte-order mark; for a document
    // whose content was deferred, the bytes it was read from.
    QByteArray toBytes() const;
    // Writes toBytes() to `path` through a temporary file that replaces the
    // target only once fully written and on disk (kestrel/file_replacement.h),
    // so a failed save (a full disk included) leaves an existing file byte for
    // byte as it was. Returns the bytes written. Throws XmlError.
    QByteArray save(const QString& path) const;

private:
    friend class ContentInTree;
    struct Deferred;

    explicit XmlDocument(xmlDocPtr doc);
    static std::shared_ptr<XmlDocument> FromParse(gnre_xml::ParsedXml parsed, const QString& sourceName);
    // Puts the deferred content of `element` in the tree, or counts one more reader of it; false
    // for an element whose content is not deferred. Throws XmlError when it cannot be read.
    bool readContent(xmlNodePtr element);
    // One reader fewer; the last one frees the content.
    void dropContent(xmlNodePtr element);

    xmlDocPtr doc_;
    std::unique_ptr<Deferred> deferred_;
};

}  // namespace kestrel::xml
