// The shared window frame, driven through a two-grid editor written for the test.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <QLibraryInfo>
#include <atomic>
#include <memory>

#include "editor_gui_test_support.h"
#include "gui/append_log.h"
#include "gui/editor_application.h"
#include "gui/xml_preview.h"
#include "text/sanitize_value.h"
#include "xml/xml_error.h"
#include "xml_equivalence.h"

#include <kestrel/validation/schema_store.h>

namespace kestrel::editor {

using namespace kestrel::editor::testing;

namespace {

// Goes into the window's log lines; the tests spell the same words out in their expected texts, so
// a change here has to be made there too.
const QString kDescription = QStringLiteral("Mensagem de teste");

// The smallest editor the shared frame can run: requests have the root R and one field, nome;
// responses have the root S and one field, codigo. The base class calls the overrides, and the
// tests only click buttons, press keys and look at the results. The "Falhar" row makes composing
// fail on demand.
class TestEditor : public EditorWindow {
public:
    TestEditor() : EditorWindow({"Editor de Teste", "Entrada", "Retorno", kDescription, "R", "S"}) {
        request_ = new KeyValueGrid("ValueListEditor1", {{"Nome", "Fulano"}, {"Falhar", ""}});
        requestArea()->addWidget(request_);
        response_ = new KeyValueGrid("ValueListEditor2", {{"Codigo", ""}});
        responseArea()->addWidget(response_);
    }

protected:
    xml::XmlNode newMessage() override { return xml::XmlNode::NewRoot("R"); }
    void writeMessageFields(xml::XmlNode& message) override {
        // The value is read from the grid again after SanitizeValue, so the message gets whatever
        // the row holds by then. When the call returns false, no nome element is written.
        if (SanitizeValue(*request_, "Nome", u'C', 10)) {
            message.writeText("nome", request_->value("Nome"));
        }
        // Checked after nome is written, so that a failing compose leaves a message with something
        // in it; composeFailureLogsItsLineAndKeepsThePartialMessage reads that nome back.
        if (!request_->value("Falhar").isEmpty()) {
            throw xml::XmlError("asked to fail");
        }
    }
    // Returns the work instead of doing it. rows(request_) is resolved here, when the fill is
    // made, so the fill itself works on the rows it was handed and never touches the grid widget.
    // The rows must outlive the fill, which holds only a reference to them.
    GridFill requestFill(const GridRows& rows) override {
        return [&request = rows(request_)](const xml::XmlNode& message) {
            request.setValue("Nome", message.readText("nome"));
        };
    }
    GridFill responseFill(const GridRows& rows) override {
        // `thread` is a copy of the shared pointer, so the place the fill stores its thread in
        // stays alive even if the window goes first. It is atomic because the fill may run on a
        // worker while the test reads it.
        return [&response = rows(response_), thread = responseFillThread](const xml::XmlNode& root) {
            *thread = QThread::currentThread();
            // The thread is stored before this line because readInteger throws on a codigo such as
            // "x", and the failing-fill test still compares the thread afterwards.
            response.setValue("Codigo", QString::number(root.readInteger("codigo")));
        };
    }
    QString suggestedFileName() const override { return "-TESTE.xml"; }

public:
    // The thread the last response fill ran on.
    std::shared_ptr<std::atomic<QThread*>> responseFillThread =
        std::make_shared<std::atomic<QThread*>>(nullptr);

private:
    KeyValueGrid* request_;
    KeyValueGrid* response_;
};

}  // namespace

// QtTest runs all the slots on one object. The window and the scripted dialogs are made anew for
// each slot and each data row, but dir_ and its files last to the end, so a slot may find, or
// write over, a file that an earlier one left under the same name.
class EditorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Comes before the window is made: the expected sizes and counts are written the Brazilian
        // way, as in "(1,3 MB)".
        PinBrazilianLocale();
        window_ = std::make_unique<TestEditor>();
        // From here on the window asks these scripted dialogs for its files. A dialog with no
        // answer set behaves as a cancelled one, which cancelledDialogsChangeNothing relies on.
        dialogs_ = ScriptDialogs(*window_);
        QVERIFY(dir_.isValid());
    }
    void cleanup() { window_.reset(); }

    void opensOnTheRequestTabWithFourTabs() {
        QCOMPARE(window_->windowTitle(), QString("Editor de Teste"));
        QTabWidget* pages = Named<QTabWidget>(*window_, "PageControl25");
        QVERIFY(pages != nullptr);
        QCOMPARE(pages->count(), 4);
        // The other tests use these positions as bare numbers: 1 is the request tab, 2 the
        // response tab, and 0 the tab that a save, an open by button or a failure brings into
        // view.
        const QStringList captions{"Informações", "Entrada", "Retorno", "Como Comprar?"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(pages->tabText(i), captions[i]);
        }
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(!window_->currentMessage().has_value());
        QVERIFY(!window_->currentResponse().has_value());
        for (const char* name : {"WebBrowser1", "Memo1", "Memo3"}) {
            QVERIFY2(window_->findChild<QWidget*>(name) != nullptr, name);
        }
    }

    // A request may be saved as opened: its tree keeps the file's indentation. A response is only
    // read: its tree leaves the blanks between elements out, and holds the same message. Opened
    // from the command line, the root element says which it is.
    void onlyAResponseLeavesTheBlanksBetweenElementsOut_data() {
        // An empty button name stands for openFile(), the way a file from the command line comes
        // in; the others name the button to click.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<bool>("blanksKept");
        QTest::newRow("request, Abrir") << "ButtonAbrir" << QByteArray("R") << true;
        QTest::newRow("response, Abrir") << "ButtonAbrirRetorno" << QByteArray("S") << false;
        QTest::newRow("request, command line") << "" << QByteArray("R") << true;
        QTest::newRow("response, command line") << "" << QByteArray("S") << false;
    }
    void onlyAResponseLeavesTheBlanksBetweenElementsOut() {
        QFETCH(QString, button);
        QFETCH(QByteArray, root);
        QFETCH(bool, blanksKept);
        // The comment ahead of the root holds "<S>" and the root has a prefix, so a search of the
        // text for the first tag, or for an unprefixed one, would take a request for a response.
        const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <S> -->\n<g:" + root +
                                 " xmlns:g=\"http://www.gnre.pe.gov.br\">\n  <g:nome> Fulano </g:nome>\n"
                                 "  <g:codigo>7</g:codigo>\n</g:" +
                                 root + ">\n";
        const QString path = WriteFile(dir_, "indentado.xml", bytes);
        if (button.isEmpty()) {
            QVERIFY(window_->openFile(path));
        } else {
            QVERIFY(OpenThroughDialog(*window_, *dialogs_, path, button));
        }
        // The rows that keep blanks are the requests, so the same flag tells which of the two
        // documents to look at.
        const auto& opened = blanksKept ? window_->currentMessage() : window_->currentResponse();
        QVERIFY(opened.has_value());
        const QByteArray held = opened->document().toBytes();
        // XmlDifference ignores indentation and passes for both kinds; the next comparison is the
        // one that tells whether the blanks between elements were kept.
        QCOMPARE(XmlDifference(held, bytes), QString());
        QCOMPARE(held.contains("\n  <g:codigo>"), blanksKept);
        QVERIFY(held.contains("<g:nome> Fulano </g:nome>"));  // blanks within a text stay
        if (blanksKept) {                                     // saved as opened: the same bytes
            QCOMPARE(ReadFile(SaveThroughDialog(*window_, *dialogs_, dir_.filePath("salvo.xml"))), bytes);
        }
    }

    void keyValueGridReadsIgnoringCaseAndAppendsAbsentKeys() {
        KeyValueGrid grid("G", {{"Versao", "2.00"}, {"Uf", ""}});
        QCOMPARE(grid.horizontalHeaderItem(0)->text(), QString("Key"));
        QCOMPARE(grid.horizontalHeaderItem(1)->text(), QString("Value"));
        QCOMPARE(grid.value("VERSAO"), QString("2.00"));
        QCOMPARE(grid.value("Absent"), QString());
        // Written in another case than the row's key. It has to change the row "Uf", whose
        // spelling stays as it was first given; the list of keys below shows that no row "uf" was
        // added.
        grid.setValue("uf", "BA");
        QCOMPARE(grid.value("Uf"), QString("BA"));
        grid.setValue("Novo", "x");
        QCOMPARE(grid.keys(), QStringList({"Versao", "Uf", "Novo"}));
        QVERIFY(!(grid.item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(grid.item(0, 1)->flags() & Qt::ItemIsEditable);
        QCOMPARE(grid.columnWidth(0), 160);

        // Keys appended later are found as the first ones are, in any case.
        for (int row = 0; row < 3000; ++row) {
            grid.setValue(QString("Campo%1").arg(row), QString::number(row));
        }
        // 3 rows from the start of the test and 3000 from the loop. The count is taken again after
        // the edit of "cAmPo1500", since a lookup that missed the row would append one and give
        // 3004.
        QCOMPARE(grid.keys().size(), 3003);
        QCOMPARE(grid.value("CAMPO0"), QString("0"));
        QCOMPARE(grid.value("campo2999"), QString("2999"));
        grid.setValue("cAmPo1500", "editado");
        QCOMPARE(grid.value("Campo1500"), QString("editado"));
        QCOMPARE(grid.keys().size(), 3003);
    }

    // A value of any size is kept whole, but a cell lays out only its start.
    void aHugeValueIsKeptWholeAndShownShort() {
        KeyValueGrid grid("G", {{"Nome", ""}});
        // About 20 million letters, which QString holds in two bytes each, or 40 MB.
        const QString huge(20 * 1024 * 1024, QChar('x'));
        grid.setValue("Nome", huge);
        QCOMPARE(grid.value("Nome").size(), huge.size());
        auto* delegate = qobject_cast<QStyledItemDelegate*>(grid.itemDelegate());
        QVERIFY(delegate != nullptr);
        const QString shown = delegate->displayText(huge, QLocale());
        // The extra letter is the ellipsis that marks the cut, checked on the next line; a short
        // text comes back without one.
        QCOMPARE(shown.size(), KeyValueGrid::kShownValueLength + 1);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(delegate->displayText(QString("curto"), QLocale()), QString("curto"));
        grid.resize(400, 200);
        // Painting the grid sends the huge value through the delegate as a real window would, not
        // only through the direct call above.
        QVERIFY(!grid.grab().isNull());
    }

    void logLinesStartWithRegionalDateAndLongTime() {
        // 2 January at 9:05:07 tells the two forms apart: the day and the month change places, and
        // only the Brazilian form pads single digits and gives the year in full.
        const QDateTime moment(QDate(2021, 1, 2), QTime(9, 5, 7));
        QCOMPARE(LogTimestamp(moment, QLocale(QLocale::Portuguese, QLocale::Brazil)),
                 QString("02/01/2021 09:05:07"));
        QCOMPARE(LogTimestamp(moment, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QString("1/2/21 9:05:07 AM"));
        window_->appendLog(" - um");
        window_->appendLog(" - dois");
        // LogTexts gives back exactly what was passed to appendLog, so the other tests can compare
        // whole log lines without knowing the time.
        QCOMPARE(LogTexts(*window_), QStringList({" - um", " - dois"}));
    }

    void composeThenSaveWritesTheMessageAndShowsIt() {
        QVERIFY(Click(*window_, "ButtonNovo"));
        QCOMPARE(window_->pageControl()->currentIndex(), 1);  // compose switches no tab
        const QString path = dir_.filePath("out.xml");
        // The answer is set before the click, because the window asks for the file name while the
        // click is still being handled.
        dialogs_->answerSave(path);
        QVERIFY(Click(*window_, "ButtonSalvar"));

        QCOMPARE(dialogs_->suggestedNames(), QStringList{"-TESTE.xml"});
        QCOMPARE(ReadFile(path),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<R xmlns=\"http://www.gnre.pe.gov.br\"><nome>Fulano</nome></R>\n"));
        // Unlike composing, saving moves to the first tab, with the file just written in the
        // preview.
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(window_->preview()->shownPath(), path);
        QVERIFY(window_->preview()->toPlainText().contains("<nome>Fulano</nome>"));
        QCOMPARE(
            LogTexts(*window_),
            QStringList(
                {" - Mensagem de teste gerado com Sucesso! Clique em \"Salvar\" para gerar o arquivo XML "
                 "referente a Mensagem de teste.",
                 " - Arquivo de Mensagem de teste(" + path + ") salvo com sucesso!"}));
    }

    void saveWritesTheLastComposedMessageNotTheEditedGrid() {
        QVERIFY(Click(*window_, "ButtonNovo"));
        // Changes the grid after composing. Saving writes the tree that "1.Novo" built and does
        // not read the grid again, so Beltrano would need a new compose to reach the file.
        Grid(*window_, "ValueListEditor1")->setValue("Nome", "Beltrano");
        const QString path = dir_.filePath("out.xml");
        dialogs_->answerSave(path);
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QVERIFY(ReadFile(path).contains("<nome>Fulano</nome>"));
    }

    void saveBeforeAnyMessageWritesNothing() {
        const QString path = dir_.filePath("never.xml");
        // A path is answered so that the missing file shows a refusal by the window and not a
        // cancelled dialog.
        dialogs_->answerSave(path);
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(LogTexts(*window_), QStringList{" - Erro ao tentar Salvar GNRE!"});
    }

    void aFailedSaveKeepsTheExistingFile() {
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString folderAsFile = dir_.filePath("folder");
        QVERIFY(QDir(dir_.path()).mkdir("folder"));
        // The chosen path is a folder, which cannot be opened as a file for writing whatever
        // rights the user running the test has.
        dialogs_->answerSave(folderAsFile);
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QCOMPARE(LogTexts(*window_).last(), QString(" - Erro ao tentar Salvar GNRE!"));
        // The preview takes its path only from a file that was really written, so a failed save
        // leaves it empty.
        QVERIFY(window_->preview()->shownPath().isEmpty());
    }

    void composeFailureLogsItsLineAndKeepsThePartialMessage() {
        // Any text that is not empty will do: writeMessageFields throws after it has written nome.
        Grid(*window_, "ValueListEditor1")->setValue("Falhar", "sim");
        QVERIFY(Click(*window_, "ButtonNovo"));
        QCOMPARE(LogTexts(*window_), QStringList{" - Erro ao tentar gerar Mensagem de teste!"});
        QVERIFY(window_->currentMessage().has_value());
        QCOMPARE(window_->currentMessage()->readText("nome"), QString("Fulano"));
    }

    void cancelledDialogsChangeNothing() {
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QVERIFY(Click(*window_, "ButtonAbrir"));
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        // The save dialog is asked once even though there is no message yet; that there is nothing
        // to save is reported only after a path is chosen, as saveBeforeAnyMessageWritesNothing
        // shows.
        QCOMPARE(dialogs_->suggestedNames().size(), 1);
        QCOMPARE(dialogs_->openAsks(), 2);
        // A cancelled dialog leaves the tab alone, whereas a failed open or save moves to tab 0.
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        QVERIFY(LogTexts(*window_).isEmpty());
        QVERIFY(!window_->currentMessage().has_value());
        QVERIFY(!window_->currentResponse().has_value());
    }

    void openFailuresLogOneLineAndKeepThePreviousState() {
        QFile wrongRoot(dir_.filePath("wrong.xml"));
        QVERIFY(wrongRoot.open(QIODevice::WriteOnly));
        // A good response for this editor, but the request tab's button opens it first, so only
        // the root is wrong there. The end of the test opens the same file from the response tab.
        wrongRoot.write("<S xmlns=\"http://www.gnre.pe.gov.br\"><codigo>7</codigo></S>");
        wrongRoot.close();
        dialogs_->answerOpen(wrongRoot.fileName());
        QVERIFY(Click(*window_, "ButtonAbrir"));
        // A different cause from the first, a file that does not exist, has to give the same log
        // line.
        dialogs_->answerOpen(dir_.filePath("absent.xml"));
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        const QString failure =
            " - Erro ao tentar carregar arquivo de Mensagem de teste! Selecione a opção "
            "\"Validar\" para mais informações";
        QCOMPARE(LogTexts(*window_), QStringList({failure, failure}));
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QVERIFY(!window_->currentMessage().has_value());
        QVERIFY(!window_->currentResponse().has_value());
        // "Fulano" is the value the grid was made with, so the refused file wrote nothing into it.
        QCOMPARE(Grid(*window_, "ValueListEditor1")->value("Nome"), QString("Fulano"));
        QVERIFY(window_->preview()->shownPath().isEmpty());

        // The response tab's open takes what the request tab refuses.
        dialogs_->answerOpen(wrongRoot.fileName());
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString("7"));
        QCOMPARE(LogTexts(*window_).last(),
                 QString(" - Arquivo de Mensagem de teste carregado com sucesso!"));
        QCOMPARE(window_->preview()->shownPath(), wrongRoot.fileName());
    }

    void aFileFromTheCommandLineOpensOnTheTabOfItsRoot_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("tab");
        // The expected cells after the open. "Fulano" and an empty codigo are what the grids start
        // with, so they stand for a grid that the file did not fill.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("codigo");
        const QByteArray ns = "xmlns=\"http://www.gnre.pe.gov.br\"";
        QTest::newRow("request") << QByteArray("<R " + ns + "><nome>Beltrano</nome></R>") << true << 1
                                 << QString("Beltrano") << QString();
        QTest::newRow("response, prefixed, after a declaration")
            << QByteArray(
                   "<?xml version=\"1.0\"?>\n<g:S "
                   "xmlns:g=\"http://www.gnre.pe.gov.br\"><g:codigo>7</g:codigo></g:S>")
            << true << 2 << QString("Fulano") << QString("7");
        // Neither root: the request tab's open refuses it, as its "Abrir" would.
        QTest::newRow("other root") << QByteArray("<T " + ns + "/>") << false << 0 << QString("Fulano")
                                    << QString();
        QTest::newRow("no XML") << QByteArray("not xml") << false << 0 << QString("Fulano") << QString();
    }

    void aFileFromTheCommandLineOpensOnTheTabOfItsRoot() {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QFETCH(int, tab);
        QFETCH(QString, nome);
        QFETCH(QString, codigo);
        QFile file(dir_.filePath("argumento.xml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        QCOMPARE(window_->openFile(file.fileName()), opens);
        // On success openFile shows the tab whose grids it filled, 1 for R and 2 for S, where an
        // open by button ends on tab 0. A failure ends on tab 0 here too.
        QCOMPARE(window_->pageControl()->currentIndex(), tab);
        QCOMPARE(Grid(*window_, "ValueListEditor1")->value("Nome"), nome);
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), codigo);
        QCOMPARE(LogTexts(*window_).size(), 1);
        // A refused file leaves the preview without a path, as it was in the new window.
        QCOMPARE(window_->preview()->shownPath(), opens ? file.fileName() : QString());
    }

    // A file of a megabyte or more is read and parsed on a worker: "Abrir" returns at once with a
    // status line and a busy bar, and the grids, the preview and the log follow.
    void aLargeFileLoadsWithoutBlockingTheWindow() {
        // Large enough for the background, with text of two-byte letters so that the preview holds
        // all of it (XmlPreview::kShownTextLimit counts letters).
        const QString path =
            writeResponse("grande.xml", "7", 1300 * 1024, QString("ção").repeated(20).toUtf8());
        // 1300 * 1024 bytes are 1.27 MB, shown below as "(1,3 MB)". The filler is 60 letters in
        // 100 bytes, so each padding element takes 121 bytes but only 81 letters, and the text has
        // about two thirds as many letters as the file has bytes.
        QVERIFY(QFileInfo(path).size() >= EditorWindow::kBackgroundLoadSize);
        // The window has to be on the screen, because isVisible() on the status label and the bar
        // is false while their window is hidden.
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        dialogs_->answerOpen(path);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));

        // Back in the event loop before the file is in: nothing filled or logged yet.
        QVERIFY(window_->isLoading());
        // These checks must come before anything that runs the event loop: the worker's result is
        // delivered through it, and a wait placed here could let the load end first.
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString());
        QVERIFY(LogTexts(*window_).isEmpty());
        auto* status = Named<QLabel>(*window_, "LabelCarregando");
        QVERIFY(status != nullptr && status->isVisible());
        QVERIFY2(
            status->text().startsWith("Carregando o arquivo " + QDir::toNativeSeparators(path) + " (1,3 MB)"),
            qPrintable(status->text()));
        QVERIFY(Named<QProgressBar>(*window_, "ProgressCarregando")->isVisible());

        // Runs the event loop until the load ends, which is when the worker's result can reach the
        // window. The limit only keeps a stuck load from hanging the test.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isLoading(), 20000);
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString("7"));
        QVERIFY(*window_->responseFillThread != window_->thread());  // filled on the worker, written back
        QCOMPARE(LogTexts(*window_), QStringList{" - Arquivo de Mensagem de teste carregado com sucesso!"});
        QVERIFY(!status->isVisible());
        QCOMPARE(window_->pageControl()->currentIndex(), 0);

        // The preview holds the file as it is, only laid out on lines, once all its parts are in.
        XmlPreview* preview = window_->preview();
        QCOMPARE(preview->shownPath(), path);
        QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 30000);
        // Used on both sides of the comparison, since the preview breaks lines between tags where
        // the file has none. Blanks next to a text are not touched, so the texts themselves must
        // still match.
        static const QRegularExpression blanksBetweenTags(QStringLiteral(">\\s+<"));
        QCOMPARE(preview->toPlainText().replace(blanksBetweenTags, "><").trimmed(),
                 QString::fromUtf8(ReadFile(path)).replace(blanksBetweenTags, "><").trimmed());

        // Only the lines in view are coloured.
        preview->viewport()->repaint();
        const QTextDocument* shown = preview->document();
        // The file holds about 11,000 padding elements, 1,331,200 bytes at 121 each, and the
        // preview gives each a line of its own. That puts the middle block thousands of lines
        // below the view.
        QVERIFY(shown->blockCount() > 10000);
        // Colours are kept as formats on each block's layout: the first block is in view and has
        // some, the middle one was never painted and has none.
        QVERIFY(!shown->firstBlock().layout()->formats().isEmpty());
        QVERIFY(shown->findBlockByNumber(shown->blockCount() / 2).layout()->formats().isEmpty());

        // A second large file replaces the first everywhere.
        const QString second = writeResponse("grande2.xml", "8", 2 * 1024 * 1024);
        // Its codigo is 8 and not 7, so that each check below can tell which of the two files it
        // sees.
        dialogs_->answerOpen(second);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isLoading(), 20000);
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString("8"));
        QCOMPARE(preview->shownPath(), second);
        QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 30000);
        QVERIFY(preview->toPlainText().contains("<codigo>8</codigo>"));
        // The new text has to replace the old one; parts of the first file still to come, or a
        // text merely appended, would leave its codigo here.
        QVERIFY(!preview->toPlainText().contains("<codigo>7</codigo>"));
        QCOMPARE(LogTexts(*window_).size(), 2);
    }

    // A long text comes into the preview in parts, without moving the view, and a new text
    // replaces one still coming in. Past its limit the preview holds the lines that fit and says
    // how many of all it shows.
    void thePreviewShowsALongTextInPartsAndTheStartOfAHugeOne() {
        const QString line = QStringLiteral("<a>x</a>\n");
        QString text;
        while (text.size() <= XmlPreview::kShownTextLimit) {
            text += line;
        }
        // `line` has 9 letters. The loop stops at the first size over the limit, so totalLines is
        // exactly one more than keptLines, the smallest text that has to be cut.
        const qsizetype totalLines = text.size() / line.size();
        // The integer division drops a line that would fit only in part: a limit of 100 letters
        // would keep 11 lines, or 99 letters.
        const qsizetype keptLines = XmlPreview::kShownTextLimit / line.size();
        XmlPreview preview;
        preview.show();
        preview.showText("grande.xml", text);
        // showText returns with only the first part in; the rest comes in turns of the event loop,
        // and none has run yet.
        QVERIFY(!preview.isComplete());
        QVERIFY(preview.toPlainText().size() <= XmlPreview::kFirstPart);
        QVERIFY(preview.toPlainText().endsWith(line));  // parts end at a line's end

        // Shown while the long text is still coming in. A text this short is complete at once, and
        // the parts of the long one that were still due must not be added to it.
        preview.showText("pequeno.xml", line);
        QVERIFY(preview.isComplete());
        QTest::qWait(50);  // turns of the event loop in which the old parts would have come
        QCOMPARE(preview.toPlainText(), line);

        preview.showText("grande.xml", text);
        QTRY_VERIFY_WITH_TIMEOUT(preview.isComplete(), 30000);
        // The notice writes its two counts with the Brazilian thousands separator, so the expected
        // text is made the same way.
        const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
        QCOMPARE(preview.toPlainText(),
                 text.left(keptLines * line.size()) + "\n[Pré-visualização limitada às primeiras " +
                     brazil.toString(keptLines) + " linhas de " + brazil.toString(totalLines) +
                     "; o arquivo inteiro foi aberto nas grades.]");
        // The parts are added at the end of the document; neither the cursor nor the view may
        // follow them there.
        QCOMPARE(preview.textCursor().position(), 0);
        QCOMPARE(preview.verticalScrollBar()->value(), 0);
    }

    // A fill that fails ends the open the same way whether it ran on the window's thread (a small
    // file) or on the worker (a large one): the error line, the document kept for "Validar".
    void aFailingFillIsReportedAlikeForSmallAndLargeFiles() {
        // Size 0 adds no padding and loads on the window's thread; twice the threshold goes to the
        // worker.
        for (const qint64 size : {qint64(0), 2 * EditorWindow::kBackgroundLoadSize}) {
            // The codigo "x" is well-formed XML but no integer, so the file parses and it is the
            // fill that throws.
            const QString path = writeResponse(QString("falha-%1.xml").arg(size), "x", size);
            dialogs_->answerOpen(path);
            QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
            // The small file has already ended inside the click, so for it this returns at once.
            QTRY_VERIFY_WITH_TIMEOUT(!window_->isLoading(), 20000);
            QCOMPARE(LogTexts(*window_).last(),
                     QString(" - Erro ao tentar carregar arquivo de Mensagem de teste! "
                             "Selecione a opção \"Validar\" para mais informações"));
            // The document is kept although its grid could not be filled, so "Validar" still has
            // something to explain.
            QCOMPARE(window_->currentResponse()->readText("codigo"), QString("x"));
            // Both sides are bools: the fill must have run on the window's thread exactly when the
            // file is below the threshold.
            QCOMPARE(*window_->responseFillThread == window_->thread(),
                     size < EditorWindow::kBackgroundLoadSize);
        }
        QCOMPARE(LogTexts(*window_).size(), 2);
    }

    // Opening another file while one loads shows only the later one, even when the earlier load
    // ends after it.
    void aLaterOpenSupersedesALoadUnderWay() {
        dialogs_->answerOpen(writeResponse("grande.xml", "7", 2 * 1024 * 1024));
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        // Makes sure that the first load really is under way; otherwise the second open would have
        // nothing to supersede.
        QVERIFY(window_->isLoading());
        const QString small = writeResponse("pequeno.xml", "9", 0);
        dialogs_->answerOpen(small);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        // The small file has been opened within the click. isLoading() speaks for the latest open,
        // so it is already false even if the worker is still busy with the first file.
        QVERIFY(!window_->isLoading());

        // Waits for the superseded load to finish its work, so that its late result is really
        // there to be ignored. This counts on the loads running in the global pool; with another
        // pool the wait would prove nothing.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QTest::qWait(50);  // delivers the earlier load's end
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString("9"));
        QCOMPARE(window_->preview()->shownPath(), small);
        // A single line: the superseded load reports neither success nor failure.
        QCOMPARE(LogTexts(*window_), QStringList{" - Arquivo de Mensagem de teste carregado com sucesso!"});
        QCOMPARE(window_->currentResponse()->readText("codigo"), QString("9"));
    }

    // A file larger than any GNRE message is not read: one log line says why, and the tab keeps
    // its document, its grids and its preview.
    void aFileOverTheSizeLimitIsRefusedAndNothingIsLost() {
        // Gives the tab a document, a filled grid, a preview and a recent file, so that the checks
        // at the end have something that could be lost.
        const QString first = writeResponse("resposta.xml", "7", 0);
        dialogs_->answerOpen(first);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QFile huge(dir_.filePath("enorme.xml"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(xml::kLargestOpenedFile + 1));  // sparse: costs no disk
        huge.close();

        dialogs_->answerOpen(huge.fileName());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        // The refusal has to come from the file's size and not from reading it. It also comes
        // within the click, without a load on a worker.
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!window_->isLoading());
        // The file is one byte over the limit, so both sizes round to the same 20,0 MB in the
        // message.
        QCOMPARE(
            LogTexts(*window_).last(),
            QString(
                " - Erro ao tentar carregar arquivo de Mensagem de teste! O arquivo tem 20,0 MB, mais que o "
                "limite de 20,0 MB dos editores, e não foi aberto; nenhuma mensagem da GNRE chega a esse "
                "tamanho (o serviço recusa lotes acima de 600 KB)."));
        QCOMPARE(LogTexts(*window_).size(), 2);
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString("7"));
        QCOMPARE(window_->currentResponse()->readText("codigo"), QString("7"));
        QCOMPARE(window_->preview()->shownPath(), first);
        // A refused file does not enter the recent list.
        QCOMPARE(window_->recentFiles(), QStringList{first});
    }

    // A FIFO would hold the open until some writer came, /dev/zero never ends and reports a size of
    // 0: neither is read, by the dialog or from the command line, one log line says why and the
    // tab keeps what it had.
    void aPathThatIsNoRegularFileIsRefusedAtOnce_data() {
        // QtTest calls this once, before init() and the rows, so there is no window to use here.
        // dir_ belongs to the test object and is ready. The FIFO, the link and the folder are made
        // once and serve every row.
        QTest::addColumn<QString>("path");
        const QString fifo = dir_.filePath("fila.xml");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The link has an ordinary name ending in .xml, so the check has to follow it to the
        // device behind it and cannot go by the path.
        QVERIFY(QFile::link("/dev/zero", dir_.filePath("zeros.xml")));
        QVERIFY(QDir(dir_.path()).mkdir("pasta.xml"));
        QTest::newRow("FIFO") << fifo;
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero");
        QTest::newRow("link to /dev/zero") << dir_.filePath("zeros.xml");
        QTest::newRow("folder") << dir_.filePath("pasta.xml");
    }
    void aPathThatIsNoRegularFileIsRefusedAtOnce() {
        QFETCH(QString, path);
        const QString first = writeResponse("resposta.xml", "7", 0);
        dialogs_->answerOpen(first);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));

        const QString refused =
            " - Erro ao tentar carregar arquivo de Mensagem de teste! O caminho escolhido não é um arquivo "
            "comum (é "
            "um pipe, um dispositivo ou uma pasta) e não foi aberto; escolha o arquivo XML da mensagem.";
        dialogs_->answerOpen(path);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QCOMPARE(LogTexts(*window_).last(), refused);
        // The command line's way in has to refuse the path as well, and return: an open for
        // reading on the FIFO would wait here for a writer that never comes.
        QVERIFY(!window_->openFile(path));
        QCOMPARE(LogTexts(*window_).last(), refused);
        // One line for the response opened first and one for each of the two refusals.
        QCOMPARE(LogTexts(*window_).size(), 3);
        QCOMPARE(window_->currentResponse()->readText("codigo"), QString("7"));
        QCOMPARE(window_->preview()->shownPath(), first);
        QCOMPARE(window_->recentFiles(), QStringList{first});
    }

    void qtsOwnTextsAreInPortuguese() {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_pt_BR.qm")) {
            QSKIP("qt6-translations-l10n is not installed");
        }
        QVERIFY(InstallPortugueseQtTexts(*QCoreApplication::instance()));
        // Looks up one of Qt's own dialog texts, which shows that the catalogue is in use and not
        // merely that its file was found.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Procurar em:"));
    }

    void keysRunTheButtonsActions() {
        window_->show();
        // Shortcuts fire only in the active window, so the key presses below would be lost without
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QTest::keyClick(window_.get(), Qt::Key_F5);
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier);
        // F5 and Ctrl+N both compose, so each has added its line.
        QCOMPARE(LogTexts(*window_).size(), 2);
        QVERIFY(LogTexts(*window_).constLast().contains(" gerado com Sucesso!"));

        const QString saved = dir_.filePath("atalho.xml");
        dialogs_->answerSave(saved);
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(saved));
        QCOMPARE(window_->pageControl()->currentIndex(), 0);

        // Ctrl+O opens into the grids of the tab in view.
        window_->pageControl()->setCurrentIndex(2);
        // The saved file has the root R while the response tab is in view, so the open is refused
        // there. Taking the tab from the file's root, as openFile does, would have accepted it.
        dialogs_->answerOpen(saved);
        QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(!window_->currentResponse().has_value());  // a request file is no response
        // The refused open left tab 0 in view, so the request tab has to be chosen again before
        // the next Ctrl+O.
        window_->pageControl()->setCurrentIndex(1);
        dialogs_->answerOpen(saved);
        QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(window_->currentMessage().has_value());
        QCOMPARE(LogTexts(*window_).constLast(),
                 QString(" - Arquivo de Mensagem de teste carregado com sucesso!"));

        // What was saved and opened is listed once, the latest first; a recent file opens on the tab asked
        // for.
        QCOMPARE(window_->recentFiles(), QStringList{saved});
        QFile response(dir_.filePath("retorno.xml"));
        QVERIFY(response.open(QIODevice::WriteOnly));
        response.write("<S xmlns=\"http://www.gnre.pe.gov.br\"><codigo>9</codigo></S>");
        response.close();
        window_->openRecentFile(response.fileName(), EditorWindow::ResponsePage);
        QCOMPARE(Grid(*window_, "ValueListEditor2")->value("Codigo"), QString("9"));
        QCOMPARE(window_->recentFiles(), QStringList({response.fileName(), saved}));
        // Opening a file already on the list moves it to the front and adds no second entry.
        window_->openRecentFile(saved, EditorWindow::RequestPage);
        QCOMPARE(window_->recentFiles(), QStringList({saved, response.fileName()}));

        // The captions stay as they are; the keys are in the tips.
        QCOMPARE(Named<QPushButton>(*window_, "ButtonNovo")->text(), QString("1.Novo"));
        QCOMPARE(Named<QPushButton>(*window_, "ButtonNovo")->toolTip(), QString("Atalho: Ctrl+N ou F5"));
    }

    void aFileWithADoctypeIsRefusedWithItsOwnLogLine() {
        // The file is tiny, and &b; would expand to no more than ten times the ten letters of &a;,
        // or 100. It is therefore the DOCTYPE itself that has it refused, with a line of its own
        // in place of the general one.
        QFile hostile(dir_.filePath("doctype.xml"));
        QVERIFY(hostile.open(QIODevice::WriteOnly));
        hostile.write(
            "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
            "<R xmlns=\"http://www.gnre.pe.gov.br\"><nome>&b;</nome></R>");
        hostile.close();
        dialogs_->answerOpen(hostile.fileName());
        QVERIFY(Click(*window_, "ButtonAbrir"));
        QCOMPARE(
            LogTexts(*window_).last(),
            QString(" - Erro ao tentar carregar arquivo de Mensagem de teste! O arquivo tem uma declaração "
                    "DOCTYPE, que as mensagens da GNRE não usam, e foi recusado."));
        QVERIFY(!window_->currentMessage().has_value());
        QVERIFY(window_->preview()->shownPath().isEmpty());
    }

    void clearFieldsWritesZeroEverywhereAndShowsTheRequestTab() {
        // Starts on the response tab, so that the move to the request tab can be seen.
        window_->pageControl()->setCurrentIndex(2);
        QVERIFY(Click(*window_, "ButtonLimparCamposRetorno"));
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        for (const char* name : {"ValueListEditor1", "ValueListEditor2"}) {
            KeyValueGrid* grid = Grid(*window_, name);
            // The button sits on the response tab but clears both grids, and rows that were empty
            // get "0" as well as those that held a text.
            for (const QString& key : grid->keys()) {
                QCOMPARE(grid->value(key), QString("0"));
            }
        }
        QVERIFY(LogTexts(*window_).isEmpty());
    }

    void validarExplainsEachTabsMessageInTheLog() {
        // Points at a folder that does not exist, so that schemas installed on the machine cannot
        // change the result. The variable stays set for the slots that follow; those that depend
        // on it set their own value.
        qputenv("KESTREL_ESQUEMAS", dir_.filePath("sem-esquemas").toLocal8Bit());
        QVERIFY(Click(*window_, "ButtonValidar"));
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(LogTexts(*window_).last(),
                 QString(" - Validar: nenhuma mensagem nesta aba; gere, abra ou salve uma antes de validar"));

        // The composed message, not yet saved: this editor's root is no GNRE message.
        QVERIFY(Click(*window_, "ButtonNovo"));
        QVERIFY(Click(*window_, "ButtonValidar"));
        QStringList log = LogTexts(*window_);
        // The last line is the summary with the count, so a single problem is the line before it.
        QVERIFY2(log[log.size() - 2].contains("elemento R: não é uma mensagem GNRE conhecida"),
                 qPrintable(log.join('\n')));
        QCOMPARE(log.last(), QString(" - Validar mensagem gerada (ainda não salva): 1 problema"));

        // A file that failed to open is the one explained, with its line.
        QFile broken(dir_.filePath("quebrado.xml"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<R xmlns=\"http://www.gnre.pe.gov.br\">\n<nome>a</R>");
        broken.close();
        dialogs_->answerOpen(broken.fileName());
        QVERIFY(Click(*window_, "ButtonAbrir"));
        // The message composed earlier is still held, but "Validar" takes the file chosen last,
        // even though it could not be opened.
        QVERIFY(Click(*window_, "ButtonValidar"));
        log = LogTexts(*window_);
        QCOMPARE(log[log.size() - 2],
                 QString(" - linha 2: o fechamento </R> não corresponde à abertura <nome> da linha 2"));
        QCOMPARE(log.last(), " - Validar arquivo " + broken.fileName() + ": 1 problema");
    }

    // "Validar" reads and checks a large file on a worker, with the status line of a load, and
    // explains it in the log as it explains a small one.
    void validarChecksALargeFileWithoutBlockingTheWindow() {
        qputenv("KESTREL_ESQUEMAS", dir_.filePath("sem-esquemas").toLocal8Bit());
        const QString path = writeResponse("grande.xml", "7", 2 * 1024 * 1024);
        dialogs_->answerOpen(path);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isLoading(), 20000);
        // The load has already logged its own line; the count is kept to show that the click on
        // "Validar" adds nothing until the check ends.
        const qsizetype logged = LogTexts(*window_).size();

        QVERIFY(Click(*window_, "ButtonValidarRetorno"));
        // As with a load, this has to be looked at before the event loop runs, since the end of
        // the check is delivered through it.
        QVERIFY(window_->isValidating());
        QCOMPARE(LogTexts(*window_).size(), logged);
        auto* status = Named<QLabel>(*window_, "LabelCarregando");
        QVERIFY2(status != nullptr && status->text().startsWith("Validando o arquivo " +
                                                                QDir::toNativeSeparators(path) + " (2,0 MB)"),
                 qPrintable(status == nullptr ? QString() : status->text()));

        QTRY_VERIFY_WITH_TIMEOUT(!window_->isValidating(), 20000);
        const QStringList log = LogTexts(*window_);
        QVERIFY2(log[log.size() - 2].contains("elemento S: não é uma mensagem GNRE conhecida"),
                 qPrintable(log.join('\n')));
        QCOMPARE(log.last(), " - Validar arquivo " + path + ": 1 problema");
        QVERIFY(!status->isVisible());
    }

    void validarUsesTheInstalledSchemasAndSaysHowToGetThem() {
        // The environment variable wins over the folder set when the test was built; without the
        // schemas in either, the test is skipped.
        const QString shared = qEnvironmentVariableIsEmpty("KESTREL_SHARED_DIR")
                                   ? QStringLiteral(KESTREL_SHARED_DIR)
                                   : qEnvironmentVariable("KESTREL_SHARED_DIR");
        if (!QFile::exists(shared + "/gnre/xsd/config_uf_v1.00.xsd")) {
            QSKIP("no GNRE schemas in ../shared/gnre");
        }
        const QString config = shared + "/gnre/samples/constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml";
        const QString store = dir_.filePath("esquemas");
        // The store has not been created yet, so the first "Validar" finds no schemas and has to
        // say how to install them.
        qputenv("KESTREL_ESQUEMAS", store.toLocal8Bit());
        dialogs_->answerOpen(config);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));  // this editor's response is no TConfigUf
        // The open was refused, yet the file stays the one that "Validar" explains, and it is
        // checked by its own root, TConfigUf, and not by this editor's S.
        QVERIFY(Click(*window_, "ButtonValidarRetorno"));
        const QStringList missing = LogTexts(*window_);
        QVERIFY2(missing.contains(" - Validar: nenhum esquema GNRE instalado em " + store + "."),
                 qPrintable(missing.join('\n')));
        QVERIFY2(missing.last().contains("KESTREL_ESQUEMAS"), qPrintable(missing.last()));
        QVERIFY(std::any_of(missing.begin(), missing.end(),
                            [](const QString& line) { return line.contains("kestrel esquemas instalar"); }));

        validation::installSchemaPackage((shared + "/gnre/xsd").toStdString(), store.toStdString(), "2.05",
                                         nullptr);
        // The same window and the same file as before: the schemas installed a moment ago have to
        // be found without opening either again.
        QVERIFY(Click(*window_, "ButtonValidarRetorno"));
        QCOMPARE(LogTexts(*window_).last(),
                 " - Validar arquivo " + config +
                     ": sem problemas (TConfigUf 1.00, esquema config_uf_v1.00.xsd, pacote 2.05)");
    }

private:
    // A response "S" whose codigo is `codigo`, padded with elements up to `atLeast` bytes.
    // A response of at least `atLeast` bytes, `filler` repeated in its extra elements.
    QString writeResponse(const QString& name, const QByteArray& codigo, qint64 atLeast,
                          const QByteArray& filler = "preenchimento") {
        QByteArray bytes =
            "<?xml version=\"1.0\"?><S xmlns=\"http://www.gnre.pe.gov.br\"><codigo>" + codigo + "</codigo>";
        // With `atLeast` 0 nothing is added. Otherwise the size passes `atLeast` by less than one
        // padding element and the closing tag, which keeps 2 * 1024 * 1024 at "(2,0 MB)" in the
        // status line.
        while (bytes.size() < atLeast) {
            bytes += "<extra n=\"1\">" + filler + "</extra>";
        }
        bytes += "</S>";
        QFile file(dir_.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            // QVERIFY returns without a value on failure, which a function that returns a QString
            // cannot do, so a file that cannot be written ends the whole run.
            qFatal("cannot write the test file");
        }
        // The file is closed and its buffer written out when `file` goes out of scope, so the
        // caller gets the name of a complete file.
        return file.fileName();
    }

    // Removed with its files when the test object ends, and not after each slot.
    QTemporaryDir dir_;
    std::unique_ptr<TestEditor> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::editor

// Makes the QApplication that the widgets need and runs the slots. The class with Q_OBJECT is
// defined in this source file, so its moc output has to be included after it.
QTEST_MAIN(kestrel::editor::EditorWindowTest)
#include "editor_window_test.moc"
