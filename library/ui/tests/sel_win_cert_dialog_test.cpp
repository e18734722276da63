// The Qt window of the selection dialog, driven offscreen over the real dialog logic.
#include "ui/qt/sel_win_cert_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <kestrel/testing/temporary_folder.h>

#include "certificate_choice/certificate_attachment.h"
#include "certificate_choice/sel_win_cert_form.h"
#include "store_test_support.h"

namespace kestrel::ui {

// Qt Test runs the private slots by name: initTestCase once at the start, init and cleanup around
// each test function and, for a test with a _data slot, around each of its rows. Each test
// therefore gets a fresh form and window, while the folder and the store are shared, so a test
// must not change the certificates.
class SelWinCertDialogTest : public QObject {
    Q_OBJECT

private:
    // One folder and store for the whole suite: two certificates, the second expiring in two days.
    testing::TemporaryFolder folder_;
    // Built from folder_, so it has to be declared after it; members are made in the order of
    // their declaration and destroyed in reverse.
    certificates::FolderStore store_{folder_.path() / "MY"};
    test::RecordingUserInterface ui_;
    std::unique_ptr<TfrmSelWinCert> form_;
    // Declared after form_, over which it is built, so it is also destroyed first.
    std::unique_ptr<SelWinCertDialog> dialog_;

    // Finds a control by its object name and type. A missing name or a wrong type ends the whole
    // run through qFatal, so callers use the result without a null check.
    template <typename T>
    T* control(const char* name) const {
        // findChild looks only at descendants, so the dialog's own name needs a comparison of its
        // own.
        T* found =
            dialog_->objectName() == name ? qobject_cast<T*>(dialog_.get()) : dialog_->findChild<T*>(name);
        if (found == nullptr) {
            qFatal("no control %s", name);
        }
        return found;
    }

    QTreeWidget* list() const { return control<QTreeWidget>("lvCerificates"); }

    // The row must exist and be laid out in the window, since the click goes to the centre of its
    // rectangle. Those coordinates belong to the viewport, not to the tree widget around it, so
    // the events are sent to the viewport.
    void doubleClickRow(int row) {
        QTreeWidget* view = list();
        const QPoint at = view->visualItemRect(view->topLevelItem(row)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);  // a double click starts as a click
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase() {
        testing::TestAuthority ca("AC KESTREL TESTE");
        // The order of these two calls matters to the tests, which take row 0 as the ordinary
        // certificate and row 1 as the expiring one.
        test::addToStore(store_, ca.issueClient("EMPRESA ZERO:11111111000111"));
        test::addToStore(store_, ca.issue({.subject = {.commonName = "EMPRESA UM:22222222000122"},
                                           .notAfter = std::chrono::hours(48),
                                           .usage = pki::Usage::Client}));
    }

    void init() {
        // Drops the messages of the test before, so that each test counts from zero.
        ui_ = test::RecordingUserInterface();
        form_ = std::make_unique<TfrmSelWinCert>(
            TfrmSelWinCert::Context{store_, ui_, folder_.path(), RegionalFormat::brazilian(),
                                    [] { return std::chrono::system_clock::now(); }});
        form_->setVersionLabel(kLibraryVersionLabel);
        dialog_ = std::make_unique<SelWinCertDialog>(*form_);
        dialog_->show();
        // Clicks and item rectangles mean something only once the window is really on its
        // platform's screen.
        QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    }

    void cleanup() {
        // The window goes before the form it was built over.
        dialog_.reset();
        form_.reset();
    }

    void keepsTheFormsNamesCaptionsAndSizes() {
        QCOMPARE(dialog_->windowTitle(), QString("Selecione um Certificado..."));
        QCOMPARE(dialog_->size(), QSize(700, 345));
        auto* pages = control<QTabWidget>("PageControl1");
        QCOMPARE(pages->currentWidget(), control<QWidget>("TabSheet1"));
        QCOMPARE(pages->tabText(0), QString("Lista de Certificados"));
        QCOMPARE(pages->tabText(1), QString("Sobre"));
        QCOMPARE(pages->widget(1), control<QWidget>("TabSheet2"));
        QCOMPARE(control<QLabel>("Label3")->text(), QString("versão 2.004"));

        auto* ok = control<QPushButton>("btnOK");
        auto* cancel = control<QPushButton>("btnCancel");
        QCOMPARE(ok->text(), QString("&OK"));
        QCOMPARE(cancel->text(), QString("&Cancelar"));
        QCOMPARE(ok->size(), QSize(114, 26));
        QCOMPARE(cancel->size(), QSize(114, 26));
        QVERIFY(ok->font().bold());
        QCOMPARE(ok->font().pointSize(), 10);
        QCOMPARE(control<QWidget>("Panel1")->height(), 53);

        auto* box = control<QCheckBox>("CheckBox1");
        const QString boxCaption("Usar este certificado como padrão e não perguntar novamente");
        QCOMPARE(box->text(), boxCaption);
        QCOMPARE(box->toolTip(), boxCaption);
        QCOMPARE(box->pos(), QPoint(16, 6));
        QCOMPARE(box->height(), 17);
        // Only a lower bound: the caption may need more than 329 pixels in the font at hand, and
        // the next check asks for the width it does need.
        QVERIFY(box->width() >= 329);
        QVERIFY2(box->width() >= box->sizeHint().width(), "the whole caption shows");
        QVERIFY(!box->isChecked());
    }

    void anchorsTheButtonsToTheRightEdge() {
        auto* ok = control<QPushButton>("btnOK");
        auto* cancel = control<QPushButton>("btnCancel");
        const int panelWidth = control<QWidget>("Panel1")->width();
        // The expected distances are written as they follow from a panel 692 wide with OK at x =
        // 430 and Cancel at x = 566, both 114 wide: 136 between the left edges and 12 from Cancel
        // to the panel's edge.
        QCOMPARE(cancel->x() - ok->x(), 566 - 430);
        // QRect::right() is the last pixel inside, left + width - 1, hence the extra 1 taken off.
        QCOMPARE(panelWidth - cancel->geometry().right() - 1, 692 - 566 - 114);
        QCOMPARE(ok->y(), 15);

        dialog_->resize(900, 400);
        // The window grows from 700 to 900, so the panel must gain 200. The layout may follow only
        // when events are handled, so the check is repeated until it holds or times out.
        QTRY_COMPARE(control<QWidget>("Panel1")->width(), panelWidth + 200);
        QCOMPARE(control<QWidget>("Panel1")->width() - cancel->geometry().right() - 1, 692 - 566 - 114);
        QCOMPARE(cancel->x() - ok->x(), 566 - 430);
    }

    void listsTheRowsInTheGivenColumns() {
        QTreeWidget* view = list();
        const QStringList captions{"Certificado ID", "Empresa Certificada", "Empresa Certificadora",
                                   "Válidade De",    "Válido Até",          "Chave Privada"};
        const int widths[] = {92, 166, 162, 80, 80, 82};
        QCOMPARE(view->columnCount(), 6);
        for (int column = 0; column < 6; ++column) {
            QCOMPARE(view->headerItem()->text(column), captions[column]);
            QCOMPARE(view->columnWidth(column), widths[column]);
        }
        QCOMPARE(view->topLevelItemCount(), 2);
        for (int row = 0; row < 2; ++row) {
            // Row n of the view must be row n of the form, because the tests and selectedRow use
            // the same number for both. A view that sorted itself would break this, which is why
            // sorting is checked to be off below.
            const CertificateListRow& expected = form_->rows()[static_cast<std::size_t>(row)];
            QTreeWidgetItem* item = view->topLevelItem(row);
            QCOMPARE(item->text(1), QString::fromStdString(expected.subjectName));
            QCOMPARE(item->text(4), QString::fromStdString(expected.validTo));
            QCOMPARE(item->text(5), QString("Yes"));
        }
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!view->isSortingEnabled());
        // Opening the window selects nothing by itself.
        QCOMPARE(form_->selectedRow(), std::optional<int>());
    }

    void aDoubleClickOnARowClosesWithOk() {
        doubleClickRow(1);
        QTRY_VERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), int(QDialog::Accepted));
        QCOMPARE(form_->selectedRow(), std::optional<int>(1));
        // The certificate was issued for 48 hours and a little of that has passed, so the warning
        // says 1 and not 2. The comparison with a whole vector also shows that the warning came
        // only once.
        QCOMPARE(ui_.messages,
                 std::vector<std::string>{
                     "ATENÇÃO: O certificado selecionado expira em 1. Verifique a data de validade."});
    }

    void aDoubleClickOnEmptySpaceDoesNothing() {
        // A row is selected first so that the click on empty space has something to clear; the
        // form must then report no row.
        list()->topLevelItem(0)->setSelected(true);
        QCOMPARE(form_->selectedRow(), std::optional<int>(0));
        // Five pixels above the bottom of the viewport, well below the two rows.
        const QPoint empty(20, list()->viewport()->height() - 5);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, empty);
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, empty);
        // Gives a wrongly requested close time to take effect before the window is checked to be
        // still open.
        QTest::qWait(50);
        QVERIFY(dialog_->isVisible());
        QCOMPARE(form_->selectedRow(), std::optional<int>());
    }

    // Row -1 leaves the list without a selection. The last column counts the messages the form
    // showed: the expiring certificate causes a warning on OK, but none on Cancel.
    void theButtonsCloseWithTheirResult_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("warnings");
        QTest::newRow("OK on the expiring row") << "btnOK" << 1 << int(QDialog::Accepted) << 1;
        QTest::newRow("OK without a row") << "btnOK" << -1 << int(QDialog::Accepted) << 0;
        QTest::newRow("Cancel on the expiring row") << "btnCancel" << 1 << int(QDialog::Rejected) << 0;
    }

    void theButtonsCloseWithTheirResult() {
        QFETCH(QString, button);
        QFETCH(int, row);
        QFETCH(int, result);
        QFETCH(int, warnings);
        if (row >= 0) {
            list()->topLevelItem(row)->setSelected(true);
        }
        // The converted name is a temporary that lives until the end of this statement, long
        // enough for control() to use it.
        QTest::mouseClick(control<QPushButton>(button.toUtf8().constData()), Qt::LeftButton);
        QTRY_VERIFY(!dialog_->isVisible());
        QCOMPARE(dialog_->result(), result);
        QCOMPARE(int(ui_.messages.size()), warnings);
    }

    void closingTheWindowCancels() {
        list()->topLevelItem(1)->setSelected(true);
        // close() delivers the close event before it returns, so the result can be read without
        // waiting.
        dialog_->close();
        QCOMPARE(dialog_->result(), int(QDialog::Rejected));
        QVERIFY(ui_.messages.empty());
    }

    void theBoxTicksTheDefault() {
        auto* box = control<QCheckBox>("CheckBox1");
        // The click is aimed near the left edge, on the tick square, since the middle of a widget
        // wider than its caption need not react. The second click shows that the form also follows
        // when the tick is taken away.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(form_->defaultBoxTicked());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
        QVERIFY(!form_->defaultBoxTicked());
    }
};

}  // namespace kestrel::ui

// Makes the QApplication the widgets need and runs the class. The generated .moc file has to be
// included after it because a class with Q_OBJECT is defined here and not in a header.
QTEST_MAIN(kestrel::ui::SelWinCertDialogTest)
#include "sel_win_cert_dialog_test.moc"
