#include "gui/xml_preview.h"

#include <QFile>
#include <QFontDatabase>

#include "gui/xml_highlighter.h"
#include "xml/xml_display.h"
#include "xml/xml_error.h"

namespace kestrel::editor {

XmlPreview::XmlPreview(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    new XmlHighlighter(document());
}

void XmlPreview::showFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw xml::XmlError(path.toStdString() + ": cannot be shown: " + file.errorString().toStdString());
    }
    setPlainText(xml::ReadableXml(file.readAll()));
    shownPath_ = path;
}

}  // namespace kestrel::editor
