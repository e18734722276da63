// The Qt windows of token rows, offscreen: the PIN question, and the selection dialog listing a
// real token's certificate after the store folder's.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/soft_token.h>
#include <kestrel/testing/temporary_folder.h>

#include "certificate_choice/sel_win_cert_form.h"
#include "certificates/token_store.h"
#include "certificates/unchanged_folder_store.h"
#include "store_test_support.h"
#include "ui/qt/qt_user_interface.h"
#include "ui/qt/sel_win_cert_dialog.h"
#include "ui/qt/token_pin_dialog.h"

namespace kestrel::ui {

class TokenDialogsTest : public QObject {
    Q_OBJECT

private:
    static TokenPinQuestion question(bool fewTriesLeft, bool finalTry) {
        return {"EMPRESA TOKEN LTDA:11222333000181", "TOKEN TESTE", "f293c9091b2cbc67", fewTriesLeft,
                finalTry};
    }

    // Answers the next PIN dialog: types text and presses the button named button.
    static void answerPinDialog(const QString& text, const char* button) {
        QTimer::singleShot(0, [text, button] {
            auto* dialog = qobject_cast<TokenPinDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QTest::keyClicks(dialog->findChild<QLineEdit*>("edtPin"), text);
            QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
    }

private slots:
    void namesTheCertificateAndTheTokenAndHidesThePin() {
        TokenPinDialog dialog(question(false, false));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString text = dialog.findChild<QLabel*>("lblPergunta")->text();
        QVERIFY(text.contains(QString::fromUtf8("«TOKEN TESTE» (série f293c9091b2cbc67)")));
        QVERIFY(text.contains(QString::fromUtf8("«EMPRESA TOKEN LTDA:11222333000181»")));
        QCOMPARE(dialog.findChild<QLineEdit*>("edtPin")->echoMode(), QLineEdit::Password);
        QVERIFY(!dialog.findChild<QLabel*>("lblTentativas")->isVisible());
        QCOMPARE(dialog.findChild<QPushButton*>("btnCancel")->text(), QString("&Cancelar"));
    }

    void warnsWhenTheTokenCountedWrongPins() {
        QCOMPARE(triesWarning(question(false, false)), QString());
        QVERIFY(triesWarning(question(true, false)).contains("restam poucas tentativas"));
        QVERIFY(triesWarning(question(true, true)).contains(QString::fromUtf8("última tentativa")));
        TokenPinDialog dialog(question(true, true));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.findChild<QLabel*>("lblTentativas")->isVisible());
    }

    void givesWhatWasTypedOnOkAndNothingOnCancel() {
        QtUserInterface windows;
        std::string pin = "resto";
        answerPinDialog("4321", "btnOK");
        QVERIFY(windows.askTokenPin(question(false, false), pin));
        QCOMPARE(QString::fromStdString(pin), QString("4321"));

        answerPinDialog("9999", "btnCancel");
        QVERIFY(!windows.askTokenPin(question(false, false), pin));
        QVERIFY(pin.empty());
    }

    void theFieldIsEmptyOnceThePinIsTaken() {
        TokenPinDialog dialog(question(false, false));
        QTest::keyClicks(dialog.findChild<QLineEdit*>("edtPin"), "4321");
        std::string pin;
        dialog.takePin(pin);
        QCOMPARE(QString::fromStdString(pin), QString("4321"));
        QVERIFY(dialog.findChild<QLineEdit*>("edtPin")->text().isEmpty());
    }

    void theSelectionDialogListsTheTokenRowAfterTheFolderRows() {
        testing::TemporaryFolder folder;
        testing::ScopedEnvironment environment;
        testing::SoftToken token(folder.path() / "token");
        testing::TestAuthority ca("AC KESTREL TESTE");
        token.addCertifiedKey(ca, "01", "EMPRESA TOKEN LTDA", "11222333000181");
        certificates::FolderStore store(folder.path() / "MY");
        test::addToStore(store, ca.issueClient("EMPRESA ZERO:11111111000111"));
        test::addToStore(store, ca.issueClient("EMPRESA UM:22222222000122"));
        environment.set("KESTREL32_PKCS11_MODULES", testing::SoftToken::modulePath());

        certificates::RowsThenRows rows(
            std::make_unique<certificates::UnchangedFolderStore>(store.folder()),
            std::make_unique<certificates::TokenStore>(certificates::processTokenKeys()));
        test::RecordingUserInterface ui;
        TfrmSelWinCert form({rows, ui, folder.path(), RegionalFormat::brazilian(),
                             [] { return std::chrono::system_clock::now(); }});
        SelWinCertDialog dialog(form);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* list = dialog.findChild<QTreeWidget*>("lvCerificates");
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(1), QString("EMPRESA ZERO:11111111000111"));
        QCOMPARE(list->topLevelItem(1)->text(1), QString("EMPRESA UM:22222222000122"));
        QCOMPARE(list->topLevelItem(2)->text(1), QString("EMPRESA TOKEN LTDA:11222333000181"));
        QCOMPARE(list->topLevelItem(2)->text(2), QString("AC KESTREL TESTE"));
        QCOMPARE(list->topLevelItem(2)->text(5), QString("Yes"));
        QVERIFY(form.certificateOfRow(2).token() != nullptr);
        QCOMPARE(QString::fromStdString(form.certificateOfRow(2).token()->tokenSerial),
                 QString::fromStdString(token.serial()));
        form.FormDestroy();
    }
};

}  // namespace kestrel::ui

QTEST_MAIN(kestrel::ui::TokenDialogsTest)
#include "token_dialogs_test.moc"
