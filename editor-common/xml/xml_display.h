#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace kestrel::xml {

// A readable form of an XML file's bytes for a viewer, made by one pass over
// the bytes (no parse): the file's text as it is, with each element, comment
// and processing instruction put on its own line, indented two blanks per
// depth, and the white-space-only text between tags left out. An element
// holding only text stays on one line. Everything else (declaration,
// attributes, text, character references) is shown as written. The bytes are
// decoded as the declaration's encoding says (UTF-8 when it names none or one
// this viewer does not know); a byte-order mark is dropped. Text that does not
// begin with markup is shown as it is.
QString ReadableXml(const QByteArray& bytes);

// The same for text already decoded.
QString ReadableXml(QStringView text);

// The start of a readable text that a viewer shows when it shows at most `limit` characters: all
// of it when it is that short, else its whole lines within the first `limit` characters (the
// first `limit` characters when even its first line is longer).
struct ReadableXmlPart {
    QString text;
    bool whole = true;
    qsizetype shownLines = 0;  // line ends in text
    qsizetype allLines = 0;    // line ends in the whole readable text
};
ReadableXmlPart ReadablePart(QString readable, qsizetype limit);

// ReadablePart(ReadableXml(bytes), limit), made without holding the readable text past the
// limit: for a file of millions of lines that text is several times the file's size.
ReadableXmlPart ReadableXmlStart(const QByteArray& bytes, qsizetype limit);

}  // namespace kestrel::xml
