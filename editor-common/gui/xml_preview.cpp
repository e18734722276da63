#include "gui/xml_preview.h"

#include <QFontDatabase>
#include <QTextBlock>

#include "xml/xml_display.h"

namespace kestrel::editor {

XmlPreview::XmlPreview(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void XmlPreview::showBytes(const QString& path, const QByteArray& bytes) {
    showText(path, xml::ReadableXml(bytes));
}

void XmlPreview::showText(const QString& path, const QString& readableText) {
    setPlainText(readableText);
    shownPath_ = path;
}

void XmlPreview::paintEvent(QPaintEvent* event) {
    highlightVisibleBlocks();
    QPlainTextEdit::paintEvent(event);
}

void XmlPreview::highlightVisibleBlocks() {
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (blockBoundingGeometry(block).translated(offset).top() > bottom) {
            break;
        }
        if (highlighter_.highlight(block)) {
            document()->markContentsDirty(block.position(), block.length());
        }
    }
}

}  // namespace kestrel::editor
