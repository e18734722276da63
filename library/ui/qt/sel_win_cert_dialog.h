// The Qt window of the certificate selection dialog, frmSelWinCert. Every control keeps its form
// name as its object name. The window only draws: what a selection, the default box, a double
// click or closing mean is decided by the SelectionDialogForm it shows.
#pragma once

#include <QDialog>

#include "ui/user_interface.h"

class QTreeWidget;
class QCheckBox;

namespace kestrel::ui {

class SelWinCertDialog final : public QDialog {
    Q_OBJECT

public:
    explicit SelWinCertDialog(SelectionDialogForm& form, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCertificateTab();
    QWidget* buildAboutTab();
    QWidget* buildButtonPanel();
    void fillList();
    void placeButtons();

    SelectionDialogForm& form_;
    QTreeWidget* list_ = nullptr;
    QCheckBox* defaultBox_ = nullptr;
    QWidget* panel_ = nullptr;
};

}  // namespace kestrel::ui
