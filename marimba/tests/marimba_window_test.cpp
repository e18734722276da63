// Drives the real marimba window: compose, save, open, clear and the receipt tab.
#include <kestrel/testing/shared_material.h>
#include <QDialog>
#include <QFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "editor_gui_test_support.h"
#include "gui/marimba_window.h"
#include "gui/record_navigator.h"
#include "gui/xml_preview.h"
#include "schema_errors.h"
#include "xml_equivalence.h"

namespace kestrel::marimba {

using namespace kestrel::editor::testing;
using editor::KeyValueGrid;

namespace {

// The expected log lines come from this one object: composed, composeFailed, loaded, loadFailed
// and saved(path). The tests compare whole lines with them, mostly as complete lists, so an extra
// or missing line in the window's log fails a test as surely as a changed word.
const ActionLogTexts kLog(QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"));
// The line after a batch is composed or opened.
const QString kOneGuide = QStringLiteral(" - O lote tem 1 guia e 1 item.");

// The first eleven are the grids of the batch, the last three (1, 4 and 5) those of the receipt.
// The checks that a grid exists, is cleared to "0" or comes back after a save walk this list, so a
// grid left out of it is not covered by them.
const char* const kAllGrids[] = {
    "ValueListEditor7",  "ValueListEditor2",  "ValueListEditor8",  "ValueListEditor9",  "ValueListEditor3",
    "ValueListEditor10", "ValueListEditor11", "ValueListEditor12", "ValueListEditor13", "ValueListEditor14",
    "ValueListEditor15", "ValueListEditor1",  "ValueListEditor4",  "ValueListEditor5"};

// What "1.Novo" and a save must give when no row was touched, compared byte for byte, so the XML
// declaration, the lack of indentation and the last line break count too. The grid's payment date
// 02/01/2021 appears here as 2021-01-02. Rows that start empty have no element: the item holds
// nothing but its contribuinteDestinatario.
const QByteArray kDesignTimeBatch =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias><TDadosGNRE versao=\"2.00\">"
    "<ufFavorecida>BA</ufFavorecida><tipoGnre>0</tipoGnre>"
    "<contribuinteEmitente><identificacao><CNPJ>11222333000181</CNPJ></identificacao>"
    "<razaoSocial>Distribuidora Marimba de Pecas Ltda</razaoSocial><endereco>Avenida Sete de Setembro "
    "1200</endereco>"
    "<municipio>27408</municipio><uf>BA</uf><cep>40060001</cep><telefone>7133224455</telefone></"
    "contribuinteEmitente>"
    "<itensGNRE><item><contribuinteDestinatario><identificacao><CNPJ>11444777000161</CNPJ><IE>123456789</IE>"
    "</identificacao><razaoSocial>Loja Modelo do Sertao Ltda</razaoSocial><municipio>10800</municipio>"
    "</contribuinteDestinatario></item></itensGNRE>"
    "<valorGNRE>100.00</valorGNRE><dataPagamento>2021-01-02</dataPagamento>"
    "<identificadorGuia>1234567890</identificadorGuia></TDadosGNRE></guias></TLote_GNRE>\n";

}  // namespace

// Qt Test runs the private slots as tests, with init and cleanup around every test and every data
// row; the plain private methods above them are helpers and are not run. Each test works on a
// window of its own, clicks its buttons by object name, answers the file dialogs through dialogs_,
// and reads the outcome from the log, the grids, the current message or the saved file. The
// temporary folder is the one thing that lasts from test to test.
class MarimbaWindowTest : public QObject {
    Q_OBJECT
private:
    // Tests with a data column called "grid" hide this method behind the fetched variable; they
    // call Grid(*window_, grid) or this->grid(...) instead.
    KeyValueGrid* grid(const char* name) { return Grid(*window_, name); }
    // The name is taken inside the temporary folder, which is shared by the whole run: a later
    // test that saves "lote.xml" again meets the file of the earlier one.
    QString saveAs(const QString& name) {
        return SaveThroughDialog(*window_, *dialogs_, dir_.filePath(name));
    }
    // The default button opens a batch; receipt tests pass "ButtonAbrirRetorno". A QVERIFY that
    // fails in here returns from this helper only, so the test is marked as failed but its next
    // lines still run.
    void open(const QString& path, const char* button = "ButtonAbrir") {
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, path, button));
    }
    // Fills the rows of the item's grids 3, 11 and 15 and leaves 10 (documentoOrigem) and 12
    // (valor) as they are, for the tests that need them. Tests that want another value in one of
    // these rows must set it after this call, or it is overwritten.
    void fillValidItem() {
        grid("ValueListEditor3")->setValue("Receita", "100099");
        grid("ValueListEditor3")->setValue("DetalhamentoReceita", "000055");
        grid("ValueListEditor3")->setValue("Produto", "12");
        grid("ValueListEditor3")->setValue("DataVencimento", "15/01/2021");
        grid("ValueListEditor3")->setValue("Convenio", "ICMS 142/18");
        grid("ValueListEditor11")->setValue("Periodo", "0");
        grid("ValueListEditor11")->setValue("Mes", "12");
        grid("ValueListEditor11")->setValue("Ano", "2020");
        grid("ValueListEditor11")->setValue("Parcela", "1");
        grid("ValueListEditor15")->setValue("Codigo", "85");
        grid("ValueListEditor15")->setValue("Valor", "3.50");
    }
    // The text of a navigator as the user sees it, counted from 1, such as "Guia 2 de 2".
    QString position(const char* navigator) {
        return Named<editor::RecordNavigator>(*window_, navigator)->positionText();
    }

private slots:
    // The locale and the cache folder are set before the window is built, so that neither its
    // construction nor a later action can pick up the settings of the machine. The tests type
    // dates in the Brazilian order, such as 30/06/2026.
    void init() {
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        // The states' kept configurations: none, never the developer's own.
        qputenv("XDG_CACHE_HOME", dir_.filePath("cache").toUtf8());
        // A new window brings back the design values and an empty log, which the tests count on:
        // many of them compare the complete log. The scripted dialogs are made after it because
        // they are attached to this window.
        window_ = std::make_unique<MarimbaWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    // Qt Test also calls this after a test that failed or returned early, so no window outlives
    // its test.
    void cleanup() { window_.reset(); }

    // Imports two invoices one after the other. The first gives one row that is ready and, once
    // confirmed, one more guide; the second gives a row without a guide, and the batch must stay
    // at the count the first one left.
    void importNfeAddsTheGuidesItMakesDue() {
        KESTREL_QSKIP_WITHOUT_SHARED_NFE();
        // The batch does not start empty, so the counts below are relative to this one.
        const int before = static_cast<int>(window_->batch().guides().size());
        // SP to BA, DIFAL 40.00 and FCP 20.00: one guide of 60.00.
        dialogs_->answerOpen(
            QString::fromStdString((kestrel::testing::sharedNfeFolder() / "samples" / "NFe.xml").string()));
        // The click returns while the import dialog is still open, which is why the test can go on
        // to read its table and press its buttons.
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        // The import table first; nothing reaches the grids before "Adicionar ao lote".
        auto* table = Named<QTableWidget>(*window_, "TabelaNfe");
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 1);
        // Column 6 of the import table says what becomes of the invoice; column 7, read further
        // down, gives the reason.
        QCOMPARE(table->item(0, 6)->text(), QString("pronta"));
        QCOMPARE(static_cast<int>(window_->batch().guides().size()), before);
        QVERIFY(Click(*window_, "ButtonAdicionarGuias"));
        QCOMPARE(static_cast<int>(window_->batch().guides().size()), before + 1);
        // The dialog may go away only once the event loop runs, so this waits for it. The second
        // import looks up "TabelaNfe" by name again and must not find the table of the first.
        QTRY_VERIFY(window_->findChildren<QDialog*>("DialogImportarNfe").isEmpty());
        const QStringList log = LogTexts(*window_);
        QVERIFY2(log.contains("Guia importada da NF-e 1: BA, receita 100102, DIFAL, valor 60.00"),
                 qPrintable(log.join('\n')));
        QVERIFY(log.filter("emit/CNPJ").size() == 1);
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString("BA"));

        // An invoice that makes no guide due adds none and says why.
        dialogs_->answerOpen(QString::fromStdString(
            (kestrel::testing::sharedNfeFolder() / "samples" / "nfe_layout4_com_prot.xml").string()));
        QVERIFY(Click(*window_, "ButtonImportarNfe"));
        // Looked up anew: the earlier pointer belonged to the dialog that was closed.
        table = Named<QTableWidget>(*window_, "TabelaNfe");
        QVERIFY(table != nullptr);
        QCOMPARE(table->item(0, 6)->text(), QString("nenhuma guia devida"));
        QVERIFY(table->item(0, 7)->text().contains("indFinal 0"));
        // With nothing to add the confirming button is disabled, so the dialog is left through its
        // cancel button.
        QVERIFY(!Named<QPushButton>(*window_, "ButtonAdicionarGuias")->isEnabled());
        QVERIFY(Click(*window_, "ButtonCancelarImportacao"));
        QCOMPARE(static_cast<int>(window_->batch().guides().size()), before + 1);
    }

    // Pins the fixed parts of the window: its titles, the tab it starts on, the keys of some grids
    // and the order of the receipt buttons. Other tests use the tab numbers from here: 1 has the
    // batch, 2 the receipt.
    void windowShowsTheBatchAndReceiptTabs() {
        QCOMPARE(window_->windowTitle(), QString("Demo de GNRE"));
        QTabWidget* pages = window_->pageControl();
        QCOMPARE(pages->tabText(1), QString("Mensagem de Entrada de Recepção de lote de GNRE (Tlote_GNRE)"));
        // The two spaces before "transmitida" and the one before the closing bracket belong to the
        // expected title.
        QCOMPARE(pages->tabText(2), QString("Retorno da Mensagem de consulta processamento do lote de GNRE  "
                                            "transmitida (TretLote_GNRE )"));
        QCOMPARE(pages->currentIndex(), 1);
        for (const char* name : kAllGrids) {
            QVERIFY2(grid(name) != nullptr, name);
        }
        QCOMPARE(grid("ValueListEditor7")->columnWidth(0), 150);
        // Lists are compared in order, so this fixes the order of the rows as well as their names.
        QCOMPARE(grid("ValueListEditor9")->keys(), QStringList({"CPF", "CNPJ", "IE"}));
        QCOMPARE(grid("ValueListEditor5")->keys(),
                 QStringList({"Numero", "DataHoraRecibo", "TempoEstimadoProc"}));
        // Response buttons, left to right.
        QList<QPushButton*> buttons;
        for (const char* name : {"ButtonAbrirRetorno", "ButtonTestaRetorno", "ButtonLimparCamposRetorno"}) {
            buttons.append(Named<QPushButton>(*window_, name));
            QVERIFY2(buttons.last() != nullptr, name);
        }
        // Positions mean something only after the layout has run. The window is therefore shown,
        // the receipt tab brought to the front and the exposure awaited before any x() is read.
        window_->show();
        pages->setCurrentIndex(2);
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // x() is relative to the parent widget, so this comparison holds its sense as long as the
        // three buttons share a parent.
        QVERIFY(buttons[0]->x() < buttons[1]->x() && buttons[1]->x() < buttons[2]->x());
        QCOMPARE(buttons[1]->text(), QString("Testa Retorno"));
    }

    // Composes and saves without touching a row, then checks the result three ways: the exact
    // bytes, the schema and the complete log of three lines. It is skipped where the shared GNRE
    // material is absent.
    void composeWithDesignValuesSavesTheExpectedBatch() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString path = saveAs("lote.xml");
        // The scripted dialog records the name the window proposed, although the test answers with
        // a path of its own.
        QCOMPARE(dialogs_->suggestedNames(), QStringList{"-GNRE.xml"});
        QCOMPARE(ReadFile(path), kDesignTimeBatch);
        QCOMPARE(SchemaErrors(path), QString());
        QCOMPARE(LogTexts(*window_), QStringList({kLog.composed, kOneGuide, kLog.saved(path)}));
        QCOMPARE(window_->preview()->shownPath(), path);
        // Composing stays on the batch tab; a finished save moves to tab 0.
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
    }

    // Follows typed values to both places they reach: the grid, which shows the fitted text after
    // composing, and the file. The CNPJ loses its mask and blanks and has its letters raised: "
    // 12.abc.345/01de-35 " becomes 12ABC34501DE35, 14 characters.
    void composeWritesSanitizedValuesAndLeavesThemInTheGrids() {
        grid("ValueListEditor8")->setValue("RazaoSocial", "  Comércio São João (Filial) D'Ávila Ltda ");
        grid("ValueListEditor8")->setValue("Telefone", "(71) 3322-4455");
        grid("ValueListEditor9")->setValue("CNPJ", " 12.abc.345/01de-35 ");
        fillValidItem();
        // Set after fillValidItem, which puts "3.50" here. The comma must survive, as this Valor
        // is free text and not an amount.
        grid("ValueListEditor15")->setValue("Valor", "3,50");
        // In grids 10 and 12 the Tipo row does not become an element: it is written as the tipo
        // attribute of documentoOrigem and of valor.
        grid("ValueListEditor10")->setValue("Tipo", "10");
        grid("ValueListEditor10")->setValue("DocumentoOrigem", "4512");
        grid("ValueListEditor12")->setValue("Tipo", "11");
        grid("ValueListEditor12")->setValue("Valor", "150.00");
        QVERIFY(Click(*window_, "ButtonNovo"));
        QCOMPARE(LogTexts(*window_), QStringList({kLog.composed, kOneGuide}));
        // Free text keeps its accents and punctuation; masks of numbers and codes go.
        QCOMPARE(grid("ValueListEditor8")->value("RazaoSocial"),
                 QString("Comércio São João (Filial) D'Ávila Ltda"));
        QCOMPARE(grid("ValueListEditor8")->value("Telefone"), QString("7133224455"));
        QCOMPARE(grid("ValueListEditor9")->value("CNPJ"), QString("12ABC34501DE35"));
        QCOMPARE(grid("ValueListEditor15")->value("Valor"), QString("3,50"));  // text up to 100
        QCOMPARE(grid("ValueListEditor3")->value("DataVencimento"),
                 QString("15/01/2021"));  // dates are not rewritten

        // The grid keeps 15/01/2021 while the file gets 2021-01-15: the date is converted on its
        // way into the document only.
        const QByteArray saved = ReadFile(saveAs("lote.xml"));
        QVERIFY(saved.contains("<razaoSocial>Comércio São João (Filial) D'Ávila Ltda</razaoSocial>"));
        QVERIFY(saved.contains("<identificacao><CNPJ>12ABC34501DE35</CNPJ></identificacao>"));
        QVERIFY(saved.contains("<telefone>7133224455</telefone>"));
        // One unbroken string from itensGNRE to contribuinteDestinatario, so an element that is
        // missing, added or out of place fails here. The order is that of the document, not the
        // order in which the rows were typed.
        QVERIFY2(
            saved.contains("<itensGNRE><item><receita>100099</receita><detalhamentoReceita>000055"
                           "</detalhamentoReceita><documentoOrigem tipo=\"10\">4512</documentoOrigem>"
                           "<produto>12</produto><referencia><periodo>0</periodo><mes>12</mes><ano>2020</ano>"
                           "<parcela>1</parcela></referencia><dataVencimento>2021-01-15</dataVencimento>"
                           "<valor tipo=\"11\">150.00</valor><convenio>ICMS 142/18</convenio>"
                           "<contribuinteDestinatario>"),
            saved.constData());
        QVERIFY(
            saved.contains("<camposExtras><campoExtra><codigo>85</codigo><valor>3,50</valor>"
                           "</campoExtra></camposExtras></item></itensGNRE>"));
    }

    // What does not fit its field is written whole, and the log and "Validar" say so.
    void aValueThatDoesNotFitIsKeptAndReported_data() {
        // "typed" goes into the grid and "written" is what the document must hold: masks and outer
        // blanks may go, but nothing is cut to the length of the field. "warning" is the start of
        // the log line, after the guide number.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<QString>("warning");
        // Only the blanks around the word go. "bahia" has 5 characters for a field of 2, and all 5
        // are written.
        QTest::newRow("UF written out")
            << "ValueListEditor2"
            << "UfFavorecida"
            << " bahia " << QByteArray("<ufFavorecida>bahia</ufFavorecida>")
            << "Guias, UfFavorecida: o valor \"bahia\" tem 5 caracteres, mais que os 2";
        // The length is counted after the mask is gone: 19 characters are typed, 15 digits remain,
        // and 15 is more than 14.
        QTest::newRow("CNPJ of 15")
            << "ValueListEditor14"
            << "CNPJ"
            << "11.444.777/0001-612" << QByteArray("<CNPJ>114447770001612</CNPJ>")
            << "item 1, ContribuinteDestinatario/Identificacao, CNPJ: o valor \"114447770001612\" "
               "tem 15 caracteres, mais que os 14";
        // The amount is not converted to 1234.56. The warning names the comma alone, so the digits
        // and the point are accepted.
        QTest::newRow("amount with a comma")
            << "ValueListEditor2"
            << "ValorGNRE"
            << "1.234,56" << QByteArray("<valorGNRE>1.234,56</valorGNRE>")
            << "Guias, ValorGNRE: o valor \"1.234,56\" tem caracteres que o campo "
               "não aceita (,)";
    }
    // Composing succeeds in spite of the bad value: the usual two lines come first and the warning
    // is the third and last. "Validar" must then find exactly one problem in the same message.
    void aValueThatDoesNotFitIsKeptAndReported() {
        QFETCH(QString, grid);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QByteArray, written);
        QFETCH(QString, warning);
        // False where there are no shared schemas. The check of the warning still runs then; just
        // the "Validar" part is left out, instead of skipping the test.
        const bool schemas = UseSharedSchemas(SharedFile(""), dir_.filePath("esquemas"));
        Grid(*window_, grid)->setValue(key, typed);
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QStringList log = LogTexts(*window_);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.mid(0, 2), QStringList({kLog.composed, kOneGuide}));
        QVERIFY2(log[2].startsWith(" - Aviso: guia 1, " + warning), qPrintable(log[2]));
        // Read from the message in memory, since nothing has been saved; "Validar" says so too
        // with "ainda não salva".
        QVERIFY(window_->currentMessage()->document().toBytes().contains(written));
        if (schemas) {
            QVERIFY(Click(*window_, "ButtonValidar"));
            const QString outcome = LogTexts(*window_).last();
            QVERIFY2(outcome.startsWith(" - Validar mensagem gerada (ainda não salva): 1 problema"),
                     qPrintable(outcome));
        }
    }

    // The design values leave most of the item empty. This one checks that an item with its rows
    // filled, campos extras included, also passes the schema.
    void aFilledItemValidatesAgainstTheSchema() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        fillValidItem();
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString path = saveAs("valido.xml");
        QCOMPARE(LogTexts(*window_).last(), kLog.saved(path));
        QVERIFY(ReadFile(path).contains("<camposExtras>"));
        QCOMPARE(SchemaErrors(path), QString());
    }

    // Blanks count as empty: with three spaces in every row of the seven item grids, no empty item
    // or itensGNRE element may remain.
    void emptyItemRowsLeaveTheItemOut() {
        for (const char* name :
             {"ValueListEditor3", "ValueListEditor10", "ValueListEditor11", "ValueListEditor12",
              "ValueListEditor13", "ValueListEditor14", "ValueListEditor15"}) {
            for (const QString& key : grid(name)->keys()) {
                grid(name)->setValue(key, "   ");
            }
        }
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QByteArray saved = ReadFile(saveAs("sem_item.xml"));
        QVERIFY(!saved.contains("itensGNRE"));
        // Shows that the gap closes cleanly: valorGNRE follows the emitter directly, where
        // itensGNRE would have been.
        QVERIFY2(saved.contains("</contribuinteEmitente><valorGNRE>100.00</valorGNRE>"),
                 saved.mid(40).constData());
    }

    // One filled row is enough for a campoExtra, and the empty Valor beside it gives no element.
    void codigoAloneGivesOneCampoExtra() {
        grid("ValueListEditor15")->setValue("Codigo", "12");
        QVERIFY(Click(*window_, "ButtonNovo"));
        QVERIFY(
            ReadFile(saveAs("codigo.xml"))
                .contains(
                    "</contribuinteDestinatario><camposExtras><campoExtra><codigo>12</codigo></campoExtra>"
                    "</camposExtras></item>"));
    }

    // The two byte columns mark the point where composing stopped: "lastWritten" is the element
    // just before the bad row, "notWritten" the first that must be absent. In the first case
    // parcela is there, and "<valor" covers both the item's valor and the guide's valorGNRE, as
    // both start with it.
    void composeFailureStopsAtTheBadRow_data() {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("lastWritten");
        QTest::addColumn<QByteArray>("notWritten");
        QTest::newRow("DataVencimento that is no date")
            << "ValueListEditor3"
            << "DataVencimento"
            << "32/01/2021" << QByteArray("<parcela>1</parcela>") << QByteArray("<valor");
        // A Codigo that does not convert leaves no empty camposExtras behind: the document ends
        // its item with contribuinteDestinatario.
        QTest::newRow("Codigo A1") << "ValueListEditor15"
                                   << "Codigo"
                                   << "A1" << QByteArray("</contribuinteDestinatario>")
                                   << QByteArray("<camposExtras");
    }
    // A row that does not convert stops "1.Novo" where it stands. What was written up to there
    // stays as the current message, can be read and can be saved.
    void composeFailureStopsAtTheBadRow() {
        QFETCH(QString, grid);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, lastWritten);
        QFETCH(QByteArray, notWritten);
        fillValidItem();
        Grid(*window_, grid)->setValue(key, value);
        // A marker for the order of the work: Tipo lies after the failing row in both cases, so
        // its blanks must still be there afterwards.
        this->grid("ValueListEditor15")->setValue("Tipo", " T ");
        QVERIFY(Click(*window_, "ButtonNovo"));

        // The failure line stands alone, without the "composed" line or the count of guides, and
        // the batch tab stays in front so the row can be corrected.
        QCOMPARE(LogTexts(*window_), QStringList{kLog.composeFailed});
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        QVERIFY(window_->currentMessage().has_value());
        const QByteArray partial = window_->currentMessage()->document().toBytes();
        QVERIFY2(partial.contains(lastWritten), partial.constData());
        QVERIFY2(!partial.contains(notWritten), partial.constData());
        // identificadorGuia closes a guide, so its absence shows that composing did not go on with
        // later rows after the failure.
        QVERIFY(!partial.contains("identificadorGuia"));
        // Rows after the failing one are not sanitized.
        QCOMPARE(this->grid("ValueListEditor15")->value("Tipo"), QString(" T "));
        QCOMPARE(this->grid("ValueListEditor2")->value("ValorGNRE"), QString("100.00"));

        // Saving writes the partial message.
        const QString path = saveAs("parcial.xml");
        // The file must have the same bytes as the message read before the save: saving neither
        // completes nor changes a partial message.
        QCOMPARE(ReadFile(path), partial);
    }

    // Round trip: compose and save, clear, open, compare the grids, then compose and save again.
    // Both files must be equal byte for byte.
    void openingASavedBatchRestoresEveryRowAndComposesAgain() {
        fillValidItem();
        grid("ValueListEditor9")->setValue("IE", "12345678");
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString first = saveAs("primeiro.xml");
        // Taken after composing, when the rows have already been fitted. Taken earlier, it could
        // hold text that the file does not give back.
        const QMap<QString, QStringList> before = [this] {
            QMap<QString, QStringList> values;
            for (const char* name : kAllGrids) {
                for (const QString& key : grid(name)->keys()) {
                    values[name].append(grid(name)->value(key));
                }
            }
            return values;
        }();

        // Puts "0" in every row, so a value that matches below was read from the file and not left
        // over; rows the file has no element for must come back empty.
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        open(first);
        // The first three lines are those of composing and saving. Clearing logs nothing, so
        // opening starts at index 3.
        QCOMPARE(LogTexts(*window_).mid(3), QStringList({kLog.loaded, kOneGuide}));
        QCOMPARE(window_->preview()->shownPath(), first);
        // The preview indents what it shows, while the saved file has no blanks between its
        // elements.
        QVERIFY(window_->preview()->toPlainText().contains("  <guias>"));
        QCOMPARE(grid("ValueListEditor2")->value("DataPagamento"), QString("2021-01-02"));
        QCOMPARE(grid("ValueListEditor3")->value("DataVencimento"), QString("2021-01-15"));
        // Grids 2 and 3 are left out because their dates return in the file's form, 2021-01-15
        // instead of 15/01/2021; they are checked by themselves above. The receipt grids 1, 4 and
        // 5 are left out as well, since a batch does not fill them.
        for (const char* name : {"ValueListEditor7", "ValueListEditor8", "ValueListEditor9",
                                 "ValueListEditor10", "ValueListEditor11", "ValueListEditor12",
                                 "ValueListEditor13", "ValueListEditor14", "ValueListEditor15"}) {
            QStringList now;
            for (const QString& key : grid(name)->keys()) {
                now.append(grid(name)->value(key));
            }
            QCOMPARE(now, before[name]);
        }
        // The stored dates compose again into the same file.
        QVERIFY(Click(*window_, "ButtonNovo"));
        // Three lines from the first save and two from opening come before these. Composing
        // accepts the dates in the form the file gave them.
        QCOMPARE(LogTexts(*window_).mid(5), QStringList({kLog.composed, kOneGuide}));
        QCOMPARE(ReadFile(saveAs("segundo.xml")), ReadFile(first));
    }

    // Guides, items, valores and campos extras typed one after the other through the navigators.
    void composesAValidBatchOfTwoGuidesFromTheGridsAlone() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        // 44 digits, more than any built-in integer holds. The campo extra must carry it as text,
        // digit for digit.
        const QString key = "35260611222333000181550010000045121000045128";
        grid("ValueListEditor3")->setValue("Receita", "100099");
        grid("ValueListEditor3")->setValue("DataVencimento", "30/06/2026");
        grid("ValueListEditor10")->setValue("Tipo", "10");
        grid("ValueListEditor10")->setValue("DocumentoOrigem", "4512");
        grid("ValueListEditor12")->setValue("Tipo", "11");
        grid("ValueListEditor12")->setValue("Valor", "150.00");
        // Adding brings an empty record into view, and the same grid then edits that one. From
        // here on grid 12 means the second valor, while the first keeps what was typed.
        QVERIFY(Click(*window_, "NavegadorValoresAdicionar"));
        QCOMPARE(position("NavegadorValores"), QString("Valor 2 de 2"));
        QCOMPARE(grid("ValueListEditor12")->value("Tipo"), QString());
        grid("ValueListEditor12")->setValue("Tipo", "12");
        grid("ValueListEditor12")->setValue("Valor", "3.00");
        // Grid 15 belongs to the item and not to the valor in view, so the step to the second
        // valor did not touch it.
        grid("ValueListEditor15")->setValue("Codigo", "52");
        grid("ValueListEditor15")->setValue("Valor", key);
        QVERIFY(Click(*window_, "NavegadorCamposExtrasAdicionar"));
        grid("ValueListEditor15")->setValue("Codigo", "81");
        grid("ValueListEditor15")->setValue("Valor", "Pedido 7");

        // A new guide comes with one item and one valor of its own, so the inner navigators start
        // again at 1 of 1.
        QVERIFY(Click(*window_, "NavegadorGuiasAdicionar"));
        QCOMPARE(position("NavegadorGuias"), QString("Guia 2 de 2"));
        QCOMPARE(position("NavegadorValores"), QString("Valor 1 de 1"));
        // A new guide: versao 2.00 and the emitter of the guide before it; the rest is empty.
        QCOMPARE(grid("ValueListEditor2")->value("Versao"), QString("2.00"));
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString());
        QCOMPARE(grid("ValueListEditor9")->value("CNPJ"), QString("11222333000181"));
        QCOMPARE(grid("ValueListEditor3")->value("Receita"), QString());
        QCOMPARE(grid("ValueListEditor15")->value("Codigo"), QString());
        grid("ValueListEditor2")->setValue("UfFavorecida", "RJ");
        grid("ValueListEditor2")->setValue("TipoGnre", "1");
        grid("ValueListEditor2")->setValue("ValorGNRE", "189.90");
        grid("ValueListEditor2")->setValue("DataPagamento", "30/06/2026");
        // The first pass fills the item that came with the guide; the second adds an item before
        // typing. The amounts 89.90 and 100.00 make up the 189.90 typed as ValorGNRE.
        for (const auto& [document, amount] : {std::pair("4513", "89.90"), std::pair("4514", "100.00")}) {
            // Turned into a QString so that the text is compared: the pair holds plain char
            // pointers.
            if (QString(document) == "4514") {
                QVERIFY(Click(*window_, "NavegadorItensAdicionar"));
                QCOMPARE(position("NavegadorItens"), QString("Item 2 de 2"));
            }
            grid("ValueListEditor3")->setValue("Receita", "100102");
            grid("ValueListEditor3")->setValue("DataVencimento", "30/06/2026");
            grid("ValueListEditor10")->setValue("Tipo", "10");
            grid("ValueListEditor10")->setValue("DocumentoOrigem", document);
            grid("ValueListEditor12")->setValue("Tipo", "11");
            grid("ValueListEditor12")->setValue("Valor", amount);
            grid("ValueListEditor14")->setValue("CPF", "12345678909");
        }

        // Walking back shows what was typed there.
        QVERIFY(Click(*window_, "NavegadorGuiasAnterior"));
        QCOMPARE(position("NavegadorGuias"), QString("Guia 1 de 2"));
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString("BA"));
        QCOMPARE(grid("ValueListEditor12")->value("Valor"), QString("150.00"));
        // The second campo extra was in view when the guide was left. Returning to the guide
        // starts at the first again.
        QCOMPARE(position("NavegadorCamposExtras"), QString("Campo extra 1 de 2"));

        // One line for each of the four additions. Walking between guides logs nothing, and the
        // lines of composing follow at index 4.
        QCOMPARE(LogTexts(*window_),
                 QStringList({" - Valor adicionado; agora à vista: Valor 2 de 2.",
                              " - Campo extra adicionado; agora à vista: Campo extra 2 de 2.",
                              " - Guia adicionada; agora à vista: Guia 2 de 2.",
                              " - Item adicionado; agora à vista: Item 2 de 2."}));
        QVERIFY(Click(*window_, "ButtonNovo"));
        // One item in the first guide and two in the second.
        QCOMPARE(LogTexts(*window_).mid(4), QStringList({kLog.composed, " - O lote tem 2 guias e 3 itens."}));
        const QString path = saveAs("duas_guias.xml");
        QCOMPARE(SchemaErrors(path, "xsd/v2.13-2025/lote_gnre_v2.00.xsd"), QString());
        const QByteArray saved = ReadFile(path);
        QCOMPARE(saved.count("<TDadosGNRE versao=\"2.00\">"), 2);
        QVERIFY(saved.contains("<documentoOrigem tipo=\"10\">4512</documentoOrigem>"));
        QVERIFY(saved.contains("<valor tipo=\"11\">150.00</valor><valor tipo=\"12\">3.00</valor>"));
        QVERIFY(saved.contains("<camposExtras><campoExtra><codigo>52</codigo><valor>" + key.toUtf8() +
                               "</valor></campoExtra><campoExtra><codigo>81</codigo><valor>Pedido 7</valor>"
                               "</campoExtra></camposExtras>"));
        QVERIFY(saved.contains("<ufFavorecida>RJ</ufFavorecida><tipoGnre>1</tipoGnre>"));
        QVERIFY(
            saved.contains("<documentoOrigem tipo=\"10\">4513</documentoOrigem>"
                           "<dataVencimento>2026-06-30</dataVencimento><valor tipo=\"11\">89.90</valor>"));
        // The second item follows the first directly, so both lie in the same itensGNRE in the
        // order they were added.
        QVERIFY(saved.contains("</item><item><receita>100102</receita><documentoOrigem tipo=\"10\">4514"));
        // The composed guides stay in the editor: the second one is still there.
        QVERIFY(Click(*window_, "NavegadorGuiasSeguinte"));
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString("RJ"));
    }

    // With many guides the one row that stops "1.Novo" is hard to find: the grids go to it.
    void composeFailureShowsTheGuideOfTheBadRow() {
        // Builds the bad row as deep as it can lie: campo extra 2 of item 2 of guide 2. "1.Novo"
        // is then pressed with guide 1 in view, so the grids have to move at all three levels.
        QVERIFY(Click(*window_, "NavegadorGuiasAdicionar"));
        QVERIFY(Click(*window_, "NavegadorItensAdicionar"));
        QVERIFY(Click(*window_, "NavegadorCamposExtrasAdicionar"));
        grid("ValueListEditor15")->setValue("Codigo", "A1");
        QVERIFY(Click(*window_, "NavegadorGuiasAnterior"));
        // Valid but for its blanks. That they are gone at the end proves guide 1 was fitted before
        // guide 2 failed.
        grid("ValueListEditor2")->setValue("UfFavorecida", " BA ");
        QVERIFY(Click(*window_, "ButtonNovo"));
        QCOMPARE(LogTexts(*window_).last(), kLog.composeFailed);
        // All three navigators must agree, or the grid would show a row other than the one that
        // stopped the work.
        QCOMPARE(position("NavegadorGuias"), QString("Guia 2 de 2"));
        QCOMPARE(position("NavegadorItens"), QString("Item 2 de 2"));
        QCOMPARE(position("NavegadorCamposExtras"), QString("Campo extra 2 de 2"));
        QCOMPARE(grid("ValueListEditor15")->value("Codigo"), QString("A1"));
        // Guide 1 was composed before the failure: its rows are fitted.
        QVERIFY(Click(*window_, "NavegadorGuiasAnterior"));
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString("BA"));
    }

    // Starts from BA, RJ and SP. Removing the second moves SP up into its place; removing that
    // one, now the last, falls back to the guide before it.
    void removingAGuideShowsTheOneInItsPlace() {
        grid("ValueListEditor2")->setValue("UfFavorecida", "BA");
        QVERIFY(Click(*window_, "NavegadorGuiasAdicionar"));
        grid("ValueListEditor2")->setValue("UfFavorecida", "RJ");
        QVERIFY(Click(*window_, "NavegadorGuiasAdicionar"));
        grid("ValueListEditor2")->setValue("UfFavorecida", "SP");
        QVERIFY(Click(*window_, "NavegadorGuiasAnterior"));
        QVERIFY(Click(*window_, "NavegadorGuiasRemover"));
        // The line first names the place of the removed guide, then the view after it: "Guia 2 de
        // 2" is already SP.
        QCOMPARE(LogTexts(*window_).last(), QString(" - Guia 2 removida; agora à vista: Guia 2 de 2."));
        QCOMPARE(position("NavegadorGuias"), QString("Guia 2 de 2"));
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString("SP"));
        QVERIFY(Click(*window_, "NavegadorGuiasRemover"));
        QCOMPARE(position("NavegadorGuias"), QString("Guia 1 de 1"));
        QCOMPARE(grid("ValueListEditor2")->value("UfFavorecida"), QString("BA"));
        // The last guide stays.
        QVERIFY(!Named<QPushButton>(*window_, "NavegadorGuiasRemover")->isEnabled());
        QVERIFY(!Named<QPushButton>(*window_, "NavegadorGuiasAnterior")->isEnabled());
        QVERIFY(Click(*window_, "ButtonNovo"));
        // The guide that is left still has its item, so the count is that of an untouched batch.
        QCOMPARE(LogTexts(*window_).last(), kOneGuide);
    }

    // Opening says when "1.Novo" would not give the file back as it is.
    void openingWarnsOfWhatComposeWouldNotKeep_data() {
        // "guide" is put after a guide that composes without change, so the warnings must name the
        // second one. "warning" starts right after the words that name "1.Novo".
        QTest::addColumn<QByteArray>("guide");
        QTest::addColumn<QString>("warning");
        // The editor has no row for this element, so composing would drop it.
        QTest::newRow("layout-1.00 guide")
            << QByteArray("<TDadosGNRE versao=\"1.00\"><c01_UfFavorecida>BA</c01_UfFavorecida></TDadosGNRE>")
            << "não devolveria este lote como ele é: o editor não tem linha para "
               "TLote_GNRE/guias/TDadosGNRE[2]/c01_UfFavorecida, que ficaria de fora.";
        // February has no 30th day, so composing would fail. The warning is worded differently and
        // names the row instead of a path in the document.
        QTest::newRow("date that is none")
            << QByteArray(
                   "<TDadosGNRE versao=\"2.00\"><ufFavorecida>RJ</ufFavorecida><tipoGnre>0</tipoGnre>"
                   "<dataPagamento>2026-02-30</dataPagamento></TDadosGNRE>")
            << "não conseguiria montar este lote: guia 2, Guias, DataPagamento: \"2026-02-30\" não é uma "
               "data.";
        // municipio is fitted as a code, which does not keep "São Paulo" as it stands. Composing
        // would succeed with another value, and the warning says that it would be rewritten.
        QTest::newRow("accent in a code")
            << QByteArray(
                   "<TDadosGNRE versao=\"2.00\"><ufFavorecida>RJ</ufFavorecida><tipoGnre>0</tipoGnre>"
                   "<contribuinteEmitente><identificacao><CPF>12345678909</CPF></identificacao>"
                   "<municipio>São Paulo</municipio></contribuinteEmitente></TDadosGNRE>")
            << "não devolveria este lote como ele é: gravaria o valor de "
               "TLote_GNRE/guias/TDadosGNRE[2]/contribuinteEmitente/municipio de outra forma, ajustado ao "
               "campo.";
    }
    // Nothing is composed here: the third line of the log comes from opening alone. It must not
    // disturb the batch, which is then saved and compared with the file it came from.
    void openingWarnsOfWhatComposeWouldNotKeep() {
        QFETCH(QByteArray, guide);
        QFETCH(QString, warning);
        const QString path =
            WriteFile(dir_, "lote.xml",
                      "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><guias>"
                      "<TDadosGNRE versao=\"2.00\"><ufFavorecida>BA</ufFavorecida><tipoGnre>0</tipoGnre>"
                      "</TDadosGNRE>" +
                          guide + "</guias></TLote_GNRE>");
        open(path);
        const QStringList log = LogTexts(*window_);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.mid(0, 2), QStringList({kLog.loaded, " - O lote tem 2 guias e 0 itens."}));
        QVERIFY2(log[2].startsWith(" - Aviso: \"1.Novo\" " + warning), qPrintable(log[2]));
        // Saving without composing keeps the file whole.
        QCOMPARE(XmlDifference(ReadFile(saveAs("igual.xml")), ReadFile(path)), QString());
    }

    // An empty guias makes opening fail, but only after the batch's version was read. Grid 7 shows
    // the file's 9.99, the guide's own Versao in grid 2 stays at 2.00, the document is kept as the
    // current message, and the preview names no file.
    void openingABatchWithoutGuidesFillsOnlyTheVersion() {
        const QString path = dir_.filePath("vazio.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"9.99\"><guias/></TLote_GNRE>");
        file.close();
        open(path);
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loadFailed});
        QCOMPARE(grid("ValueListEditor7")->value("Versao"), QString("9.99"));
        QCOMPARE(grid("ValueListEditor2")->value("Versao"), QString("2.00"));
        QVERIFY(window_->currentMessage().has_value());
        QVERIFY(window_->preview()->shownPath().isEmpty());
    }

    // A skip in the data function skips the whole test. "rows" has the six values in the order in
    // which the test collects them from grids 1, 4 and 5.
    void receiptsFromTheLibraryOpenOnTheResponseTab_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("rows");  // Ambiente, Codigo, Descricao, Numero, DataHoraRecibo, Tempo
        QTest::addColumn<QString>("guiaErro");
        QTest::newRow("2019, accents as references")
            << "samples/derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml"
            << QStringList({"1", "100", "Este lote já foi enviado e já foi processado com invalidações!",
                            "1911525291", "2019-10-25 17:12:00", "0"})
            << "";
        // Unlike the first receipt this one has a guiaErro, so its row must read "0", where the
        // first leaves it empty.
        QTest::newRow("2013, with guiaErro")
            << "samples/derived_resp_TRetLote_GNRE_100_guiaErro_2013_real_payload_ns1_prefix.xml"
            << QStringList(
                   {"1", "100", "Lote recebido com Sucesso", "1308012869", "2013-11-12 16:49:53", "2000"})
            << "0";
    }
    void receiptsFromTheLibraryOpenOnTheResponseTab() {
        QFETCH(QString, file);
        QFETCH(QStringList, rows);
        QFETCH(QString, guiaErro);
        // Fills the rows with "0" first and logs nothing, so the log below still has a single
        // line.
        QVERIFY(Click(*window_, "ButtonLimparCamposRetorno"));
        open(SharedFile(file), "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        const QStringList shown{grid("ValueListEditor1")->value("Ambiente"),
                                grid("ValueListEditor4")->value("Codigo"),
                                grid("ValueListEditor4")->value("Descricao"),
                                grid("ValueListEditor5")->value("Numero"),
                                grid("ValueListEditor5")->value("DataHoraRecibo"),
                                grid("ValueListEditor5")->value("TempoEstimadoProc")};
        QCOMPARE(shown, rows);
        // As the receipt has it, not the "0" that "Limpar Campos" left.
        QCOMPARE(grid("ValueListEditor4")->value("GuiaErro"), guiaErro);
        QCOMPARE(window_->preview()->shownPath(), SharedFile(file));
        QVERIFY(window_->currentResponse().has_value());
    }

    // A receipt that is awkward in form but valid: a byte order mark, CR LF line ends, and the
    // same namespace declared both as the default and as ns1.
    void receiptWrittenByTheLibraryWithBomAndCrLf() {
        const QString path = dir_.filePath("recibo.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<ns1:TRetLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" xmlns:ns1=\"http://www.gnre.pe.gov.br\">"
            "\r\n<ns1:ambiente>2</ns1:ambiente><ns1:situacaoRecepcao><ns1:codigo>100</ns1:codigo>"
            "<ns1:descricao>ok</ns1:descricao></ns1:situacaoRecepcao><ns1:recibo><ns1:numero>2100257819"
            "</ns1:numero><ns1:dataHoraRecibo>2021-01-02 10:00:00</ns1:dataHoraRecibo>"
            "<ns1:tempoEstimadoProc>030</ns1:tempoEstimadoProc></ns1:recibo></ns1:TRetLote_GNRE>\r\n");
        file.close();
        open(path, "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(grid("ValueListEditor5")->value("Numero"), QString("2100257819"));
        // The file has 030. The value is read as a number, so the leading zeros go.
        QCOMPARE(grid("ValueListEditor5")->value("TempoEstimadoProc"), QString("30"));
    }

    // The rows are filled in order until recibo is found missing. Ambiente, Codigo and Descricao
    // then belong to the second file, Numero and DataHoraRecibo are empty, and TempoEstimadoProc
    // keeps the value of the first receipt.
    void receiptWithoutReciboFailsAfterTheStatusRows() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        open(SharedFile("samples/derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml"),
             "ButtonAbrirRetorno");
        const QString shownBefore = window_->preview()->shownPath();
        open(SharedFile("samples/constructed_resp_TRetLote_GNRE_102_cnpj_nao_habilitado_sem_recibo.xml"),
             "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_), QStringList({kLog.loaded, kLog.loadFailed}));
        QCOMPARE(grid("ValueListEditor1")->value("Ambiente"), QString("2"));
        QCOMPARE(grid("ValueListEditor4")->value("Codigo"), QString("102"));
        QCOMPARE(grid("ValueListEditor4")->value("Descricao"),
                 QString("CNPJ não habilitado para uso do serviço."));
        QCOMPARE(grid("ValueListEditor5")->value("Numero"), QString());
        QCOMPARE(grid("ValueListEditor5")->value("DataHoraRecibo"), QString());
        QCOMPARE(grid("ValueListEditor5")->value("TempoEstimadoProc"),
                 QString("0"));  // left from the first receipt
        // The preview changes only with a successful opening, while the current response is
        // already the new document: its ambiente is 2, and the first receipt had 1.
        QCOMPARE(window_->preview()->shownPath(), shownBefore);
        QCOMPARE(window_->currentResponse()->readText("ambiente"), QString("2"));
    }

    // Each button refuses the other kind of document. A batch opened as a receipt fails before any
    // receipt row is filled and leaves no current response.
    void aBatchFileIsNoReceipt() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString batch = saveAs("lote.xml");
        open(batch, "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_).last(), kLog.loadFailed);
        for (const char* name : {"ValueListEditor1", "ValueListEditor4", "ValueListEditor5"}) {
            for (const QString& key : grid(name)->keys()) {
                QCOMPARE(grid(name)->value(key), QString());
            }
        }
        QVERIFY(!window_->currentResponse().has_value());
        // ... and a receipt is no batch.
        open(SharedFile("samples/derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml"));
        QCOMPARE(LogTexts(*window_).last(), kLog.loadFailed);
        QCOMPARE(grid("ValueListEditor7")->value("Versao"), QString("2.00"));
    }

    void clearFieldsOnEitherTabZeroesEveryGrid_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("request tab") << "ButtonLimparCampos";
        QTest::newRow("response tab") << "ButtonLimparCamposRetorno";
    }
    // Either button clears the grids of both tabs, not just those of its own.
    void clearFieldsOnEitherTabZeroesEveryGrid() {
        QFETCH(QString, button);
        // Starts away from tab 1, on 2 or 0, so that the check after the click sees a real change
        // of tab.
        window_->pageControl()->setCurrentIndex(button.endsWith("Retorno") ? 2 : 0);
        QVERIFY(Click(*window_, button));
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        for (const char* name : kAllGrids) {
            for (const QString& key : grid(name)->keys()) {
                // Cleared means the text "0" and not an empty row, dates and names included.
                QVERIFY2(grid(name)->value(key) == "0", qPrintable(QString(name) + "/" + key));
            }
        }
        QVERIFY(LogTexts(*window_).isEmpty());
        // "0" is no date: compose stops at DataVencimento.
        QVERIFY(Click(*window_, "ButtonNovo"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.composeFailed});
    }

    // No answer was prepared, so the scripted dialogs act as cancelled. Saving asks for a name
    // even with nothing composed, the two open buttons account for the two questions, and "Testa
    // Retorno" asks nothing.
    void cancelledDialogsAndTestaRetornoDoNothing() {
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QVERIFY(Click(*window_, "ButtonAbrir"));
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QVERIFY(Click(*window_, "ButtonTestaRetorno"));
        QCOMPARE(dialogs_->suggestedNames(), QStringList{"-GNRE.xml"});
        QCOMPARE(dialogs_->openAsks(), 2);
        QVERIFY(LogTexts(*window_).isEmpty());
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        QVERIFY(!window_->currentMessage().has_value());
        QVERIFY(!window_->currentResponse().has_value());
        QCOMPARE(grid("ValueListEditor2")->value("DataPagamento"), QString("02/01/2021"));
    }

    // Qt's QSaveFile reported such a save as done and left lote.xml empty.
    void aSaveOntoAFullDiskKeepsTheEarlierBatch() {
        // There has to be a message first: without one a save ends in an error before it writes,
        // and the full disk would not come into play.
        QVERIFY(Click(*window_, "ButtonNovo"));
        CheckSaveOntoAFullDiskKeepsTheOriginal(*window_, *dialogs_, "lote.xml");
    }

    // Unlike a cancelled dialog, a name is given here. The window then logs the error and moves to
    // tab 0 but creates no file. "nada.xml" must stay unused by the other tests, as they share the
    // folder.
    void saveBeforeComposeWritesNothing() {
        const QString path = saveAs("nada.xml");
        QCOMPARE(LogTexts(*window_), QStringList{" - Erro ao tentar Salvar GNRE!"});
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QVERIFY(!QFile::exists(path));
    }

    // "Validar" on the batch tab checks the composed message, which has no file yet; on the
    // receipt tab it checks the opened file and names its path.
    void validarChecksTheMessageOfEitherTab() {
        if (!UseSharedSchemas(SharedFile(""), dir_.filePath("esquemas"))) {
            QSKIP("no GNRE schemas in ../shared/gnre");
        }
        QVERIFY(Click(*window_, "ButtonNovo"));
        QVERIFY(Click(*window_, "ButtonValidar"));
        const QString composed = LogTexts(*window_).last();
        // Just the beginning and the schema part are compared, as the number of problems is not
        // the matter here.
        QVERIFY2(composed.startsWith(" - Validar mensagem gerada (ainda não salva): ") &&
                     composed.contains("(TLote_GNRE 2.00, esquema "),
                 qPrintable(composed));

        const QString answer =
            SharedFile("samples/derived_resp_TRetLote_GNRE_100_2019_real_payload_ns1_prefix.xml");
        // The answer is laid ready before the click, because the dialog takes it while the click
        // is being handled.
        dialogs_->answerOpen(answer);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QVERIFY(Click(*window_, "ButtonValidarRetorno"));
        QCOMPARE(LogTexts(*window_).last(),
                 " - Validar arquivo " + answer +
                     ": sem problemas (TRetLote_GNRE 1.00, esquema lote_gnre_recibo_v1.00.xsd, pacote 2.05)");
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
    }

private:
    // One folder for all tests, removed with the test object. Being declared first it is destroyed
    // last, after the window and the dialogs.
    QTemporaryDir dir_;
    std::unique_ptr<MarimbaWindow> window_;
    // Replaced in init together with the window, so the recorded names and the count of questions
    // start afresh in each test.
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::marimba

// Supplies main with a QApplication, which the widgets need, and runs the slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(kestrel::marimba::MarimbaWindowTest)
#include "marimba_window_test.moc"
