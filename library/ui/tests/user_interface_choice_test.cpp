// Which user interface the library picks, and the Qt plugin loaded the way the library loads it,
// in a process that has no QApplication of its own (as most hosts).
#include "ui/user_interface_choice.h"

#include <cstdlib>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>

#include "ui/headless_user_interface.h"

namespace kestrel::ui {
namespace {

bool isHeadless(UserInterface& chosen) {
    return dynamic_cast<HeadlessUserInterface*>(&chosen) != nullptr;
}

// A form without rows or selection that only records how it was closed. The list is a member
// because rows() returns a reference, which must stay valid after the call.
class EmptyForm final : public SelectionDialogForm {
public:
    // Gets one entry for each FormClose call, so a vector with a single Cancel shows that the call
    // came exactly once.
    std::vector<ModalResult> closes;
    const std::vector<CertificateListRow>& rows() const override { return rows_; }
    std::string versionLabel() const override { return "versão 2.004"; }
    std::optional<int> selectedRow() const override { return std::nullopt; }
    void selectRow(int) override {}
    bool defaultBoxTicked() const override { return false; }
    void setDefaultBoxTicked(bool) override {}
    bool lvCerificatesDblClick() override { return false; }
    void FormClose(ModalResult result) override { closes.push_back(result); }

private:
    std::vector<CertificateListRow> rows_;
};

// What the "user" saw; a timer in every QApplication the plugin makes answers its modal windows.
struct SeenWindow {
    QString objectName;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};
// Global because the routine that fills it is handed to Qt as a plain function and can carry no
// context. The entries stand in the order in which the windows were answered.
std::vector<SeenWindow> seenWindows;

void answerModalWindows() {
    // Runs while a QApplication is being constructed. The timer is a child of that application and
    // goes away with it, so the next application needs a timer of its own.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        // A modal window blocks its caller but runs an event loop, and the timer fires inside that
        // loop. A tick that finds no modal window does nothing and leaves the work to a later one.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seenWindows.push_back({box->objectName(), box->text(), box->icon()});
            box->button(QMessageBox::Ok)->click();
        } else {
            seenWindows.push_back({modal->objectName(), modal->windowTitle(), QMessageBox::NoIcon});
            modal->findChild<QPushButton*>("btnCancel")->click();
        }
    });
    timer->start(20);
}

TEST(UserInterfaceChoiceTest, HeadlessWithoutADisplayQtWithOne) {
    testing::ScopedEnvironment environment;
    environment.unset("DISPLAY");
    environment.unset("WAYLAND_DISPLAY");
    environment.unset("QT_QPA_PLATFORM");
    environment.unset("KESTREL32_UI");
    EXPECT_TRUE(isHeadless(chosenUserInterface())) << "no display";

    environment.set("DISPLAY", ":59999");
    EXPECT_TRUE(isHeadless(chosenUserInterface())) << "an X display that does not answer";
    environment.unset("DISPLAY");

    // Qt's variables alone are no display: xcb would abort the host, offscreen would wait for ever.
    for (const char* platform : {"xcb", "wayland", "offscreen"}) {
        environment.set("QT_QPA_PLATFORM", platform);
        EXPECT_TRUE(isHeadless(chosenUserInterface())) << platform;
    }
    environment.unset("QT_QPA_PLATFORM");
    environment.set("WAYLAND_DISPLAY", "wayland-kestrel-stale");
    EXPECT_TRUE(isHeadless(chosenUserInterface())) << "a stale WAYLAND_DISPLAY";
    environment.unset("WAYLAND_DISPLAY");

    environment.set("QT_QPA_PLATFORM", "offscreen");
    environment.set("KESTREL32_UI", "headless");
    EXPECT_TRUE(isHeadless(chosenUserInterface())) << "headless asked for";

    HeadlessUserInterface scripted;
    setUserInterfaceForTesting(&scripted);
    EXPECT_EQ(&chosenUserInterface(), &scripted);
    setUserInterfaceForTesting(nullptr);

    environment.set("KESTREL32_UI", "qt");  // the windows below are answered by this test
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    qAddPreRoutine(answerModalWindows);
    UserInterface& qt = chosenUserInterface();
    ASSERT_FALSE(isHeadless(qt)) << "the plugin did not load";

    qt.showError("'abc' is not a valid integer value");
    EmptyForm form;
    EXPECT_EQ(qt.showSelectionDialog(form), ModalResult::Cancel);
    qt.showMessage("ATENÇÃO: Nenhum certificado selecionado. O procedimento foi cancelado.");

    ASSERT_EQ(seenWindows.size(), 3u);
    EXPECT_EQ(seenWindows[0].text, QString("'abc' is not a valid integer value"));
    EXPECT_EQ(seenWindows[0].icon, QMessageBox::Critical);
    EXPECT_EQ(seenWindows[1].objectName, QString("frmSelWinCert"));
    EXPECT_EQ(form.closes, std::vector<ModalResult>{ModalResult::Cancel});
    EXPECT_EQ(seenWindows[2].text,
              QString("ATENÇÃO: Nenhum certificado selecionado. O procedimento foi cancelado."));
    EXPECT_EQ(seenWindows[2].icon, QMessageBox::NoIcon);
    EXPECT_EQ(QCoreApplication::instance(), nullptr)
        << "the plugin's own application lives only as long as a window";
}

}  // namespace
}  // namespace kestrel::ui
