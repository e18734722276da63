#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>
#include <memory>

class QTextDocument;
class QThread;

#include "gui/xml_highlighter.h"

namespace kestrel::editor {

// Read-only view of an XML file, indented and highlighted. It shows text
// already in memory and never reads a file itself; only the lines in view
// are coloured, as they come into view.
class XmlPreview : public QPlainTextEdit {
    Q_OBJECT
public:
    // The most characters shown, some 100 thousand lines: far more than any GNRE message, and
    // little enough that handing the text to the view takes a fraction of a second. The lines
    // past it are left out, and a last line says so.
    static constexpr qsizetype kShownTextLimit = 4 * 1024 * 1024;

    explicit XmlPreview(QWidget* parent = nullptr);

    // Shows the bytes of the file at `path`, in their readable form.
    void showBytes(const QString& path, const QByteArray& bytes);
    // Shows `readableText`, the readable form of the file at `path` made beforehand.
    void showText(const QString& path, const QString& readableText);

    // A document holding `readableText` as the preview holds it, built on the calling thread (a
    // worker: a file of megabytes takes seconds to split into lines) and handed to `owner`, the
    // preview's thread, for showDocument.
    static std::unique_ptr<QTextDocument> PreparedDocument(const QString& readableText, QThread* owner);
    // Shows a document from PreparedDocument, the readable form of the file at `path`.
    void showDocument(const QString& path, std::unique_ptr<QTextDocument> document);
    // The file shown last; empty before the first.
    const QString& shownPath() const { return shownPath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void highlightVisibleBlocks();

    XmlHighlighter highlighter_;
    QString shownPath_;
};

}  // namespace kestrel::editor
