#pragma once

#include <QList>
#include <QStringView>

namespace kestrel::xml {

// What a stretch of one line of XML text is, for colouring it.
enum class XmlSpanKind {
    Tag,             // "<name", "</name", ">" and "/>"
    AttributeName,   // a name inside a tag after the tag's own name
    AttributeValue,  // a quoted value inside a tag, quotes included
    Declaration,     // "<?...?>", the XML declaration and other processing instructions
    Comment,         // "<!--...-->"
};

struct XmlSpan {
    qsizetype start;
    qsizetype length;
    XmlSpanKind kind;
    friend bool operator==(const XmlSpan&, const XmlSpan&) = default;
};

// The coloured stretches of one line, left to right, found by a single scan
// of the line (no state carried between lines): markup left open at the end
// of the line runs to its end; text between tags is not coloured.
QList<XmlSpan> XmlLineSpans(QStringView line);

}  // namespace kestrel::xml
