#pragma once

#include <QByteArray>
#include <QPlainTextEdit>
#include <QString>

#include "gui/xml_highlighter.h"

namespace kestrel::editor {

// Read-only view of an XML file, indented and highlighted. It shows text
// already in memory and never reads a file itself; only the lines in view
// are coloured, as they come into view.
class XmlPreview : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit XmlPreview(QWidget* parent = nullptr);

    // Shows the bytes of the file at `path`, in their readable form.
    void showBytes(const QString& path, const QByteArray& bytes);
    // Shows `readableText`, the readable form of the file at `path` made beforehand.
    void showText(const QString& path, const QString& readableText);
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
