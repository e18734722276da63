#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace kestrel::editor {

// Read-only view of an XML file, indented and highlighted. Showing a file only
// reads it.
class XmlPreview : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit XmlPreview(QWidget* parent = nullptr);

    // Shows the file at `path`; throws kestrel::xml::XmlError when it cannot be
    // read, leaving the previous page shown.
    void showFile(const QString& path);
    // The file shown last; empty before the first.
    const QString& shownPath() const { return shownPath_; }

private:
    QString shownPath_;
};

}  // namespace kestrel::editor
