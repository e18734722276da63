#include "gui/xml_preview.h"

#include <QFontDatabase>
#include <QLocale>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>

#include "xml/xml_display.h"

namespace kestrel::editor {

namespace {

// The text the preview holds: all of it up to kShownTextLimit characters, else the lines that fit
// and a last line saying how much of the file that is.
QString ShownPart(const QString& readableText) {
    if (readableText.size() <= XmlPreview::kShownTextLimit) {
        return readableText;
    }
    const qsizetype cut = readableText.lastIndexOf(u'\n', XmlPreview::kShownTextLimit - 1) + 1;
    const QLocale locale;
    return readableText.left(cut > 0 ? cut : XmlPreview::kShownTextLimit) +
           QStringLiteral("\n[Pré-visualização limitada às primeiras %1 linhas de %2; o arquivo inteiro foi "
                          "aberto nas grades.]")
               .arg(locale.toString(readableText.left(cut).count(u'\n')),
                    locale.toString(readableText.count(u'\n')));
}

}  // namespace

XmlPreview::XmlPreview(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void XmlPreview::showBytes(const QString& path, const QByteArray& bytes) {
    showText(path, xml::ReadableXml(bytes));
}

void XmlPreview::showText(const QString& path, const QString& readableText) {
    setPlainText(ShownPart(readableText));
    shownPath_ = path;
}

std::unique_ptr<QTextDocument> XmlPreview::PreparedDocument(const QString& readableText, QThread* owner) {
    auto document = std::make_unique<QTextDocument>();
    document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
    document->setPlainText(ShownPart(readableText));
    document->setUndoRedoEnabled(false);
    document->moveToThread(owner);
    return document;
}

void XmlPreview::showDocument(const QString& path, std::unique_ptr<QTextDocument> document) {
    // The text control deletes its own first document when it is replaced; later ones belong to
    // this view, which deletes them.
    const QPointer<QTextDocument> previous = this->document();
    document->setDefaultFont(font());
    document->setParent(this);
    setDocument(document.release());
    if (previous != nullptr && previous->parent() == this) {
        delete previous;
    }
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
