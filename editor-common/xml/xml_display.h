#pragma once

#include <QByteArray>
#include <QString>

namespace kestrel::xml {

// A readable form of an XML file's bytes: its own XML declaration line as it
// is, then the elements indented one level per depth. Bytes that do not parse
// are shown as they are (decoded as UTF-8). The bytes themselves are not
// changed; this is only text for a viewer.
QString ReadableXml(const QByteArray& bytes);

}  // namespace kestrel::xml
