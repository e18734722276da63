#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace kestrel::editor {

class XmlPreview;

// The "Informações" tab: on the left the preview (WebBrowser1), the help area
// (Memo3) and the log (Memo1); on the right the white information panel with
// the layout and manual versions and the GNRE portal's address.
class InfoTab : public QWidget {
    Q_OBJECT
public:
    explicit InfoTab(const QString& helpText, QWidget* parent = nullptr);

    XmlPreview* preview() const { return preview_; }
    QPlainTextEdit* log() const { return log_; }

private:
    QWidget* buildInformationPanel();

    XmlPreview* preview_;
    QPlainTextEdit* log_;
};

// Address of the GNRE portal's main page, shown (not opened) on the panel.
extern const char kGnrePortalAddress[];

}  // namespace kestrel::editor
