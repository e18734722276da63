/*
 * Colours a block by laying format ranges over its layout, leaving the document's text and own
 * formats alone. The line's spans are mapped to formats built once in the constructor, and the
 * ranges then double as the mark that the block is done.
 */
#include "gui/xml_highlighter.h"

#include <QTextLayout>

#include "xml/xml_line_spans.h"

namespace kestrel::editor {

namespace {

QTextCharFormat Format(const QColor& colour, bool bold = false) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold) {
        format.setFontWeight(QFont::Bold);
    }
    return format;
}

}  // namespace

XmlHighlighter::XmlHighlighter()
    : tag_(Format(QColor(0x80, 0x00, 0x00), true)),
      attributeName_(Format(QColor(0xc0, 0x00, 0x00))),
      attributeValue_(Format(QColor(0x00, 0x00, 0xc0))),
      declaration_(Format(QColor(0x00, 0x80, 0x80))),
      comment_(Format(QColor(0x80, 0x80, 0x80))) {}

bool XmlHighlighter::highlight(QTextBlock block) const {
    QTextLayout* layout = block.layout();
    // Formats already present mean an earlier call coloured this block, so repeated paints skip
    // the span search.
    if (layout == nullptr || !layout->formats().isEmpty()) {
        return false;
    }
    QList<QTextLayout::FormatRange> ranges;
    for (const xml::XmlSpan& span : xml::XmlLineSpans(block.text())) {
        const QTextCharFormat* format = nullptr;
        switch (span.kind) {
            case xml::XmlSpanKind::Tag:
                format = &tag_;
                break;
            case xml::XmlSpanKind::AttributeName:
                format = &attributeName_;
                break;
            case xml::XmlSpanKind::AttributeValue:
                format = &attributeValue_;
                break;
            case xml::XmlSpanKind::Declaration:
                format = &declaration_;
                break;
            case xml::XmlSpanKind::Comment:
                format = &comment_;
                break;
        }
        ranges.append({int(span.start), int(span.length), *format});
    }
    // A line without spans gets no mark and is searched again next time, but it must not report a
    // change, or the caller would redo its layout at every paint.
    if (ranges.isEmpty()) {
        return false;
    }
    layout->setFormats(ranges);
    return true;
}

}  // namespace kestrel::editor
