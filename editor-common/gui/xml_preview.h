#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

#include "gui/xml_highlighter.h"
#include "xml/xml_display.h"

namespace kestrel::editor {

// Read-only view of an XML file, indented and highlighted. It shows text
// already in memory and never reads a file itself; only the lines in view
// are coloured, as they come into view.
//
// Splitting a text into the view's lines costs a few milliseconds per thousand lines, all on the
// window's thread. So a long text is shown in parts: the first part (many screens) at once, the
// rest appended in parts of kLaterPart characters on later turns of the event loop, so that the
// window answers the user between parts and an open never waits for lines nobody sees yet.
class XmlPreview : public QPlainTextEdit {
    Q_OBJECT
public:
    // The most characters shown, some 30 thousand lines: more than the readable form of a batch of
    // 600 KB, the largest the service takes, and little enough that the view takes all of it in a
    // second or two, in parts. Each line costs the view some 500 bytes beyond its text (and more
    // once the window's width changes), so the limit also bounds what a large file's preview
    // adds to the editor's memory. The lines past it are left out, and a last line says so.
    static constexpr qsizetype kShownTextLimit = 1024 * 1024;
    // Characters shown at once (some 1,500 lines), and added per later turn of the event loop.
    static constexpr qsizetype kFirstPart = 64 * 1024;
    static constexpr qsizetype kLaterPart = 64 * 1024;

    explicit XmlPreview(QWidget* parent = nullptr);

    // Shows the bytes of the file at `path`, in their readable form.
    void showBytes(const QString& path, const QByteArray& bytes);
    // Shows `readableText`, the readable form of the file at `path` made beforehand.
    void showText(const QString& path, const QString& readableText);
    // The text as the preview holds it, from the part of the readable text within kShownTextLimit
    // (xml::ReadablePart, xml::ReadableXmlStart); touches no widget, so a worker may make it.
    static QString PreparedText(xml::ReadableXmlPart part);
    // Shows a text from PreparedText.
    void showPrepared(const QString& path, const QString& preparedText);

    // Whether the whole text is in the view; false while later parts are still to come. A new
    // text replaces one still coming in.
    bool isComplete() const { return pendingFrom_ >= pending_.size(); }
    // The file shown last; empty before the first.
    const QString& shownPath() const { return shownPath_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void highlightVisibleBlocks();
    // The next part of the pending text, at most `limit` characters, ended at a line's end when one
    // is in reach.
    QString takePart(qsizetype limit);
    void appendNextPart();
    // Schedules the next part, or lets the pending text go once it is all in.
    void continueOrStop();

    XmlHighlighter highlighter_;
    QString shownPath_;
    QString pending_;            // the text being shown
    qsizetype pendingFrom_ = 0;  // where its part not yet in the view begins
    QTimer nextPart_;
};

}  // namespace kestrel::editor
