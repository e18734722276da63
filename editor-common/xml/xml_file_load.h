#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "xml/xml_display.h"
#include "xml/xml_document.h"
#include "xml/xml_error.h"

namespace kestrel::xml {

// The largest file the editors open. The GNRE service refuses batches over
// 600 KB and its answers are of the same order, so anything near this size
// is not a GNRE message, and refusing it keeps the window from filling
// gigabytes of memory.
constexpr qint64 kLargestOpenedFile = 20LL * 1024 * 1024;

// A file larger than kLargestOpenedFile.
class FileTooLarge : public XmlError {
public:
    explicit FileTooLarge(qint64 size);
    qint64 size() const { return size_; }

private:
    qint64 size_;
};

// A path that names no regular file: a FIFO (whose open would wait for a
// writer), a device such as /dev/zero (which never ends), a socket or a folder.
class NotARegularFile : public XmlError {
public:
    explicit NotARegularFile(const QString& path);
};

// The bytes of a file a user names: opened without blocking, refused
// (NotARegularFile) unless it is a regular file and (FileTooLarge) when it
// holds more than kLargestOpenedFile bytes, however it reports its size.
// Throws XmlError when it cannot be read.
QByteArray ReadUserFile(const QString& path);

// What opening a file produced: its parsed document and the part of its
// readable text a viewer shows, both made from one read of the file, or why it
// failed.
struct LoadedXmlFile {
    QString path;
    std::shared_ptr<XmlDocument> document;
    ReadableXmlPart readable;
    std::exception_ptr failure;

    // The document; rethrows the failure when there is none.
    const std::shared_ptr<XmlDocument>& documentOrThrow() const;
    // The root element's local name; empty when the file did not parse.
    QString rootName() const;
};

// How the tree of an opened file is made: what becomes of the blanks between elements (see
// gnre_xml::XmlBlanks), and the elements whose content is read only when needed
// (XmlDocument::ParseDeferred; none when not given, and none unless the blanks are kept).
struct TreeShape {
    gnre_xml::XmlBlanks blanks = gnre_xml::XmlBlanks::Kept;
    std::optional<gnre_xml::DeferredElements> deferred;
};

// The shape of the tree of a file whose root element has the local name given (empty when the
// bytes do not tell).
using ShapeForRoot = std::function<TreeShape(const QString& rootName)>;

// The local name of the first element of `bytes`, found without parsing them (past a byte-order
// mark, the declaration, comments and processing instructions); empty when they begin otherwise.
QString FirstElementName(const QByteArray& bytes);

// Reads the file once (ReadUserFile), builds the first `shownCharacters` of
// its readable form (ReadableXmlStart) and parses the bytes into the tree
// `shape` chooses (the whole tree, blanks kept, without it). The readable text
// is made before the tree, so the two never take memory at the same time
// beyond what the viewer keeps. Touches no widget and no shared state, so it
// may run on any thread. Never throws: a failure is kept in the result.
LoadedXmlFile LoadXmlFile(const QString& path, qsizetype shownCharacters, const ShapeForRoot& shape = {});

}  // namespace kestrel::xml
