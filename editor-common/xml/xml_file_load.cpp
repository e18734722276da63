/*
 * Turns a path named by a user into a parsed document plus a readable excerpt, or into a stored
 * exception. LoadXmlFile reads the bytes through ReadUserFile, makes the excerpt, lets the caller
 * choose the tree's shape from the root name FirstElementName finds, then parses those same bytes.
 * A failure in one of these steps is caught and kept in the result until documentOrThrow rethrows
 * it.
 */
#include "xml/xml_file_load.h"

#include <QFile>
#include <filesystem>
#include <system_error>

#include <kestrel/bounded_file_read.h>

#include "xml/xml_display.h"

namespace kestrel::xml {

FileTooLarge::FileTooLarge(qint64 size)
    : XmlError("the file has " + std::to_string(size) + " bytes, more than the " +
               std::to_string(kLargestOpenedFile) + " an editor opens"),
      size_(size) {}

const std::shared_ptr<XmlDocument>& LoadedXmlFile::documentOrThrow() const {
    if (failure) {
        std::rethrow_exception(failure);
    }
    return document;
}

QString LoadedXmlFile::rootName() const {
    const xmlNodePtr root = document == nullptr ? nullptr : document->rootElement();
    return root == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(root->name));
}

NotARegularFile::NotARegularFile(const QString& path)
    : XmlError(path.toStdString() + ": not a regular file (a pipe, a device or a folder)") {}

QByteArray ReadUserFile(const QString& path) {
    try {
        const std::string bytes = files::readRegularFile(
            std::filesystem::path(QFile::encodeName(path).toStdString()), kLargestOpenedFile);
        return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } catch (const files::FileRefused& refused) {
        // A refusal other than TooLarge is reported as NotARegularFile, so a further ReadRefusal
        // value would get that message too unless it is told apart here.
        if (refused.refusal() == files::ReadRefusal::TooLarge) {
            throw FileTooLarge(static_cast<qint64>(refused.size()));
        }
        throw NotARegularFile(path);
    } catch (const std::system_error& failure) {
        throw XmlError(path.toStdString() + ": cannot be read: " + failure.code().message());
    }
}

QString FirstElementName(const QByteArray& bytes) {
    qsizetype at = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (;;) {
        at = bytes.indexOf('<', at);
        // A "<" that is the last byte has no name after it; leaving here also keeps the reads of
        // bytes[at + 1] below in range.
        if (at < 0 || at + 1 >= bytes.size()) {
            return QString();
        }
        const QByteArrayView rest = QByteArrayView(bytes).sliced(at);
        const char* skipTo = rest.startsWith("<?") ? "?>" : rest.startsWith("<!--") ? "-->" : nullptr;
        if (skipTo == nullptr) {
            break;
        }
        // The search starts past "<?", so that in "<?>" the same question mark does not both open
        // and close the instruction.
        const qsizetype end = bytes.indexOf(skipTo, at + 2);
        if (end < 0) {
            return QString();
        }
        at = end + qsizetype(qstrlen(skipTo));
    }
    if (bytes[at + 1] == '!' || bytes[at + 1] == '/') {
        return QString();  // a DOCTYPE or CDATA, refused or malformed: the parse says which
    }
    qsizetype end = at + 1;
    while (end < bytes.size() && !QByteArrayView(" \t\r\n/>").contains(bytes[end])) {
        ++end;
    }
    const QByteArray name = bytes.mid(at + 1, end - at - 1);
    // Without a prefix indexOf gives -1 and mid(0) keeps the whole name; in "ns:TLote_GNRE" the
    // colon is at 2 and mid(3) leaves "TLote_GNRE".
    return QString::fromUtf8(name.mid(name.indexOf(':') + 1));
}

LoadedXmlFile LoadXmlFile(const QString& path, qsizetype shownCharacters, const ShapeForRoot& shape) {
    LoadedXmlFile loaded{path, nullptr, {}, nullptr};
    try {
        const QByteArray bytes = ReadUserFile(path);
        loaded.readable = ReadableXmlStart(bytes, shownCharacters);
        const TreeShape tree = shape ? shape(FirstElementName(bytes)) : TreeShape{};
        loaded.document = tree.deferred && tree.blanks == gnre_xml::XmlBlanks::Kept
                              ? XmlDocument::ParseDeferred(bytes, path, *tree.deferred)
                              : XmlDocument::Parse(bytes, path, tree.blanks);
    } catch (...) {
        // The excerpt is already filled when the parse throws, so it is cleared too: a failed
        // result holds just its path and the exception.
        loaded.readable = {};
        loaded.document.reset();
        loaded.failure = std::current_exception();
    }
    return loaded;
}

}  // namespace kestrel::xml
