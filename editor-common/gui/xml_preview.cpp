/*
 * Feeds a prepared text into the view in parts and colours lines as they are painted. Bytes become
 * readable text, are cut to the limit, get a closing note if cut, and wait in pending_. The first
 * part replaces the document at once; a timer appends the others until none is left.
 */
#include "gui/xml_preview.h"

#include <QFontDatabase>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "xml/xml_display.h"

namespace kestrel::editor {

XmlPreview::XmlPreview(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    document()->setUndoRedoEnabled(false);
    // A zero interval fires once per turn of the event loop, and repeats until continueOrStop
    // stops it.
    nextPart_.setInterval(0);
    connect(&nextPart_, &QTimer::timeout, this, &XmlPreview::appendNextPart);
}

void XmlPreview::showBytes(const QString& path, const QByteArray& bytes) {
    showText(path, xml::ReadableXml(bytes));
}

void XmlPreview::showText(const QString& path, const QString& readableText) {
    showPrepared(path, PreparedText(xml::ReadablePart(readableText, kShownTextLimit)));
}

// The part of the readable text that the view holds, and when that is not all of it, a last line
// saying how much of the file that is.
QString XmlPreview::PreparedText(xml::ReadableXmlPart part) {
    if (part.whole) {
        // A member of a parameter is not moved on return by itself, so the explicit move avoids a
        // copy.
        return std::move(part.text);
    }
    const QLocale locale;
    part.text += QStringLiteral(
                     "\n[Pré-visualização limitada às primeiras %1 linhas de %2; o arquivo inteiro foi "
                     "aberto nas grades.]")
                     .arg(locale.toString(part.shownLines), locale.toString(part.allLines));
    return std::move(part.text);
}

void XmlPreview::showPrepared(const QString& path, const QString& preparedText) {
    // Resetting text and offset together drops what an earlier text still had to come, even if the
    // timer is running.
    pending_ = preparedText;
    pendingFrom_ = 0;
    setPlainText(takePart(kFirstPart));
    shownPath_ = path;
    continueOrStop();
}

QString XmlPreview::takePart(qsizetype limit) {
    const qsizetype from = pendingFrom_;
    qsizetype end = pending_.size();
    if (end - from > limit) {
        // The search starts at the last character that fits. With from 0, limit 10 and a line end
        // at 7, the part is 8 characters; a line end before from, or none, means a cut at the
        // limit. Either way the offset advances.
        const qsizetype lineEnd = pending_.lastIndexOf(u'\n', from + limit - 1);
        end = lineEnd >= from ? lineEnd + 1 : from + limit;
    }
    pendingFrom_ = end;
    return pending_.mid(from, end - from);
}

void XmlPreview::appendNextPart() {
    // Inserted through a cursor of the document's own, so the view's cursor and scroll position
    // stay where the user left them.
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(takePart(kLaterPart));
    continueOrStop();
}

void XmlPreview::continueOrStop() {
    if (!isComplete()) {
        nextPart_.start();
        return;
    }
    nextPart_.stop();
    // Frees the text; with the offset back at 0, isComplete() stays true.
    pending_.clear();
    pendingFrom_ = 0;
}

void XmlPreview::paintEvent(QPaintEvent* event) {
    // Colouring goes first so that this same paint shows it.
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
            // Only newly coloured blocks are marked, since marking on each paint would keep
            // causing another.
            document()->markContentsDirty(block.position(), block.length());
        }
    }
}

}  // namespace kestrel::editor
