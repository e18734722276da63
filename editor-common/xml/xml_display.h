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

}  // namespace kestrel::xml
