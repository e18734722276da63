#include "ui/qt/qt_user_interface.h"

#include <memory>

#include <QApplication>
#include <QMessageBox>

#include "ui/qt/sel_win_cert_dialog.h"

namespace kestrel::ui {

namespace {

constexpr const char* kMessageTitle = "kestrel32";

// The application the windows run in: the host's, or one made for as long as this scope lives.
class ApplicationScope {
public:
    ApplicationScope() {
        if (QCoreApplication::instance() == nullptr) {
            own_ = std::make_unique<QApplication>(argc_, argv_);
        }
    }
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    bool canShowWidgets() const {
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    }

private:
    static inline int argc_ = 1;
    static inline char name_[] = "kestrel32";
    static inline char* argv_[] = {name_, nullptr};
    std::unique_ptr<QApplication> own_;
};

void showBox(QMessageBox::Icon icon, const std::string& text) {
    QMessageBox box(icon, kMessageTitle, QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName("kestrel32MessageBox");
    box.exec();
}

}  // namespace

void QtUserInterface::showMessage(const std::string& text) {
    ApplicationScope application;
    if (!application.canShowWidgets()) {
        return withoutWidgets_.showMessage(text);
    }
    showBox(QMessageBox::NoIcon, text);
}

void QtUserInterface::showError(const std::string& text) {
    ApplicationScope application;
    if (!application.canShowWidgets()) {
        return withoutWidgets_.showError(text);
    }
    showBox(QMessageBox::Critical, text);
}

ModalResult QtUserInterface::showSelectionDialog(SelectionDialogForm& form) {
    ApplicationScope application;
    if (!application.canShowWidgets()) {
        return withoutWidgets_.showSelectionDialog(form);
    }
    SelWinCertDialog dialog(form);
    return dialog.exec() == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
}

}  // namespace kestrel::ui
