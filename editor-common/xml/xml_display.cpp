#include "xml/xml_display.h"

#include "xml/xml_document.h"
#include "xml/xml_error.h"

namespace kestrel::xml {

namespace {

QByteArray WithoutByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}

QString DeclarationLine(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) {
        return QString();
    }
    const qsizetype end = bytes.indexOf("?>");
    return end < 0 ? QString() : QString::fromUtf8(bytes.left(end + 2)) + u'\n';
}

}  // namespace

QString ReadableXml(const QByteArray& bytes) {
    const QByteArray content = WithoutByteOrderMark(bytes);
    try {
        const auto document = XmlDocument::Parse(content, QStringLiteral("preview"), XmlDocument::Blanks::Drop);
        return DeclarationLine(content) + document->toIndentedText();
    } catch (const XmlError&) {
        return QString::fromUtf8(content);
    }
}

}  // namespace kestrel::xml
