#include "ui/qt/qt_user_interface.h"

#include <array>
#include <memory>
#include <mutex>
#include <string>

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "ui/qt/sel_win_cert_dialog.h"
#include "ui/qt/token_pin_dialog.h"

namespace kestrel::ui {

namespace {

constexpr const char* kMessageTitle = "kestrel32";

// The platform for the next application the library makes: set by every call, read when one is made.
struct ChosenPlatform {
    std::mutex mutex;
    std::string name;
};

ChosenPlatform& chosenPlatform() {
    static ChosenPlatform platform;
    return platform;
}

// Calls of several host threads show their windows one after the other: a process has one Qt
// application, and the library's own one lives only as long as one window.
std::mutex& oneWindowAtATime() {
    static std::mutex mutex;
    return mutex;
}

// The application the windows run in: the host's, or one made for as long as this scope lives,
// on the platform the library checked.
class ApplicationScope {
public:
    ApplicationScope() : window_(oneWindowAtATime()) {
        if (QCoreApplication::instance() == nullptr) {
            {
                std::lock_guard lock(chosenPlatform().mutex);
                platform_ = chosenPlatform().name;
            }
            if (!platform_.empty()) {
                argv_[argc_++] = option_.data();
                argv_[argc_++] = platform_.data();
            }
            own_ = std::make_unique<QApplication>(argc_, argv_.data());
        }
    }
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

    // Widgets live on the application's thread only: a host's worker thread gets the headless
    // behaviour instead of a crash inside Qt.
    bool canShowWidgets() const {
        auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
        return application != nullptr && application->thread() == QThread::currentThread();
    }

private:
    std::lock_guard<std::mutex> window_;  // first: held until the application made here is gone
    std::string name_ = "kestrel32";
    std::string option_ = "-platform";
    std::string platform_;
    int argc_ = 1;
    std::array<char*, 4> argv_{name_.data(), nullptr, nullptr, nullptr};
    std::unique_ptr<QApplication> own_;  // last: destroyed before the arguments it was given
};

}  // namespace

void QtUserInterface::usePlatform(std::string platform) {
    std::lock_guard lock(chosenPlatform().mutex);
    chosenPlatform().name = std::move(platform);
}

namespace {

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

bool QtUserInterface::askTokenPin(const TokenPinQuestion& question, std::string& pin) {
    ApplicationScope application;
    if (!application.canShowWidgets()) {
        return withoutWidgets_.askTokenPin(question, pin);
    }
    pin.clear();
    TokenPinDialog dialog(question);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    dialog.takePin(pin);
    return true;
}

}  // namespace kestrel::ui
