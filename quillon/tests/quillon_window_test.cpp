// Drives the real quillon window: the query tab (compose, save, open, clear)
// and the configuration tab (open and the row-by-row fill).
#include <kestrel/testing/shared_material.h>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "config_fixture.h"
#include "editor_gui_test_support.h"
#include "gui/quillon_window.h"
#include "gui/read_only_table.h"
#include "gui/xml_preview.h"
#include "round_trip_support.h"
#include "test_files.h"
#include "xml/xml_document.h"
#include "xml_equivalence.h"

namespace kestrel::quillon {

using namespace kestrel::editor::testing;
using namespace kestrel::quillon::testing;
using editor::KeyValueGrid;

namespace {

// The expected log lines. The tests compare the window's log with loaded, composed, loadFailed and
// saved(path) from here, so a changed wording has to be followed in one place.
const ActionLogTexts kLog(QStringLiteral("Mensagem de Consulta configurações da UF no Portal GNRE"));

const QByteArray kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// Stops before the end of the start tag on purpose: the expected content that follows begins with
// ">" when the root has children and is "/>" when it has none.
const QByteArray kRootStart = "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"";

// Every grid of the window with its rows and the values it starts with.
const struct {
    // Object name under which grid() looks the widget up.
    const char* name;
    // Row keys in display order, compared as a list, so a reordered row fails too.
    QStringList rows;
    // One value for each entry of rows, in the same order. Clearing later expects as many "0" as
    // there are rows.
    QStringList values;
} kInitialGrids[] = {
    {"ValueListEditor76", {"Ambiente", "Uf", "TiposGnre"}, {"2", "BA", ""}},
    {"ValueListEditor16", {"Courier", "AtributoCourier"}, {"100056", ""}},
    {"ValueListEditor1", {"Ambiente", "Uf"}, {"", ""}},
    {"ValueListEditor7", {"Codigo", "Descricao"}, {"", ""}},
    {"ValueListEditor17", {"Campo"}, {""}},
    {"ValueListEditor18", {"Campo"}, {""}},
    {"ValueListEditor2",
     {"Codigo", "Descricao", "Courier", "ExigeContribuinteEmitente", "ExigeContribuinteDestinatario"},
     {"", "", "", "", ""}},
    {"ValueListEditor6", {"Campo", "Campo2_00"}, {"", ""}},
    {"ValueListEditor3", {"Codigo", "Descricao"}, {"", ""}},
    {"ValueListEditor4", {"Campo", "Campo2_00"}, {"", ""}},
    {"ValueListEditor5", {"Codigo", "Descricao"}, {"", ""}},
    {"ValueListEditor19", {"Campo"}, {""}},
    {"ValueListEditor23", {"Campo", "Campo2_00"}, {"", ""}},
    {"ValueListEditor8", {"Codigo", "Descricao"}, {"", ""}},
    {"ValueListEditor20", {"Campo"}, {""}},
    {"ValueListEditor21", {"Campo"}, {""}},
    {"ValueListEditor22", {"Campo", "Campo2_00"}, {"", ""}},
    {"ValueListEditor24", {"Campo"}, {""}},
    {"ValueListEditor25", {"Codigo", "Descricao"}, {"", ""}},
    {"ValueListEditor26", {"Versao"}, {""}},
    {"ValueListEditor27", {"Campo"}, {""}},
    {"ValueListEditor28", {"Campo"}, {""}},
    {"ValueListEditor29", {"Campo"}, {""}},
    {"ValueListEditor30", {"Campo"}, {""}},
    {"ValueListEditor31", {"Campo"}, {""}},
    {"ValueListEditor32",
     {"Campo", "Obrigatorio", "Tamanho", "CasasDecimais", "Titulo"},
     {"", "", "", "", ""}},
    {"ValueListEditor33", {"Campo"}, {""}},
    {"ValueListEditor34", {"Campo"}, {""}},
    {"ValueListEditor35", {"Versao"}, {""}},
    {"ValueListEditor9", {"Versao"}, {""}},
};

// The tabs of the configuration tab's page controls and the one selected at start.
const struct {
    // Object name of the tab widget, not its caption.
    const char* pageControl;
    QStringList captions;
    // Zero-based index of the selected tab: 3 in PageControl2 is "Receitas".
    int selected;
} kConfigTabs[] = {
    {"PageControl2", {"SituacaoConsulta", "ExigeUfFavorecida", "ExigeReceita", "Receitas", "VersoesXml"}, 3},
    {"PageControl3",
     {"ExigeDetalhamentoReceita", "DetalhamentosReceita", "ExigeProduto", "Produtos",
      "ExigePeriodoReferencia", "ExigePeriodoApuracao", "PeriodosApuracao", "ExigeParcela", "ValorExigido",
      "ExigeDocumentoOrigem", "TiposDocumentosOrigem", "VersoesXmlDocOrigem", "ExigeDataVencimento",
      "ExigeDataPagamento", "ExigeConvenio", "ExigeValorFecp", "ExigeCamposAdicionais", "CamposAdicionais"},
     11},
    {"PageControl4", {"TiposDocumentosOrigem.TipoDocumentoOrigem[x]"}, 0},
    {"PageControl5", {"Codigo", "Tipo", "VersoesXmlCampoAdicional"}, 2},
};

// kCompleteConfig with `from` replaced by `to` (which must occur).
QByteArray CompleteConfigWith(const char* from, const char* to) {
    // Works on a copy, so the shared fixture stays intact for the other rows. A pattern that does
    // not occur yields a text that is not well-formed XML. Opening it then fails the test, where
    // an unchanged configuration could have passed unnoticed.
    QByteArray bytes = kCompleteConfig;
    const QByteArray pattern(from);
    return bytes.contains(pattern) ? bytes.replace(pattern, to) : QByteArray("<pattern not found>");
}

// kCompleteConfig with every `element` renamed `newName`, so that its list
// lacks those items.
QByteArray Renamed(const QByteArray& element, const QByteArray& newName) {
    // The delimiter after the name keeps longer names apart: for "receita" the patterns are
    // "<receita>", "<receita " and "</receita>", none of which matches "<receitas>". The list
    // element therefore stays while its items vanish from it. Start tags need two patterns, one
    // without and one with attributes, and the end tags must follow or the result would not be
    // well-formed.
    QByteArray bytes = kCompleteConfig;
    bytes.replace("<" + element + ">", "<" + newName + ">");
    bytes.replace("<" + element + " ", "<" + newName + " ");
    bytes.replace("</" + element + ">", "</" + newName + ">");
    return bytes;
}

}  // namespace

// Drives a real window through its buttons and scripted file dialogs, then reads back grids, log,
// preview and current message. init() builds a new window for each test function and each data
// row, so no grid value or log line carries over. The temporary folder lives as long as the test
// object: a file written by one test is still there in the next and is overwritten when the name
// is used again.
class QuillonWindowTest : public QObject {
    Q_OBJECT
private:
    KeyValueGrid* grid(const char* name) { return Grid(*window_, name); }
    // The query rows: Ambiente, Uf, Courier, AtributoCourier, TiposGnre.
    QStringList queryRows() {
        // Joins rows of two grids into one list. The order is the one the "typed" and "shown"
        // columns use, not that of the grids: TiposGnre comes last although it sits in the grid of
        // Ambiente and Uf.
        return {grid("ValueListEditor76")->value("Ambiente"), grid("ValueListEditor76")->value("Uf"),
                grid("ValueListEditor16")->value("Courier"),
                grid("ValueListEditor16")->value("AtributoCourier"),
                grid("ValueListEditor76")->value("TiposGnre")};
    }
    // Takes the same order as queryRows() and needs five values, since it indexes the list without
    // looking at its size. The data rows of the compose test are padded to five for this reason.
    void setQueryRows(const QStringList& values) {
        grid("ValueListEditor76")->setValue("Ambiente", values[0]);
        grid("ValueListEditor76")->setValue("Uf", values[1]);
        grid("ValueListEditor16")->setValue("Courier", values[2]);
        grid("ValueListEditor16")->setValue("AtributoCourier", values[3]);
        grid("ValueListEditor76")->setValue("TiposGnre", values[4]);
    }
    // The name is taken relative to the temporary folder. Callers use the returned path to read
    // the file and to check the log and the preview.
    QString saveAs(const QString& name) {
        return SaveThroughDialog(*window_, *dialogs_, dir_.filePath(name));
    }
    // By default a failing QVERIFY returns from this helper and not from the test that called it,
    // so the test runs on with the failure already recorded.
    void open(const QString& path, const char* button) {
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, path, button));
    }
    // Writes the bytes first because the window opens files, not memory. Tests that open two
    // configurations give them different names so that the preview's path tells which one is
    // shown.
    void openConfig(const QString& name, const QByteArray& bytes) {
        const QString path = WriteFile(dir_, name, bytes);
        QVERIFY(!path.isEmpty());
        open(path, "ButtonAbrirRetorno");
    }
    // Follows the order of keys(), which makes the result comparable with the values of
    // kInitialGrids: ValueListEditor76 gives {"2", "BA", ""} at the start.
    QStringList values(const char* name) {
        QStringList all;
        for (const QString& key : grid(name)->keys()) {
            all.append(grid(name)->value(key));
        }
        return all;
    }
    // Rows of the fill steps from `first` (1-based) on, as "grid/row=value"
    // next to what they should show.
    void compareConfigRows(int first, int last, const std::function<QString(const ShownRow&)>& expected) {
        // Both ends are included, and step 1 is element 0 of kCompleteConfigRows. A range whose
        // last step is below its first compares nothing.
        for (int step = first; step <= last; ++step) {
            // Bound by reference, not copied: theRefusalSampleIsShownWhole works out the step from
            // the address of the row it is handed.
            const ShownRow& row = kCompleteConfigRows[step - 1];
            // The same prefix goes on both sides of the comparison, so it cannot change the
            // outcome but names step, grid and row in the failure message.
            const QString where = QString("step %1 %2/%3").arg(step).arg(row.grid, row.row);
            QCOMPARE(where + "=" + grid(row.grid)->value(row.row), where + "=" + expected(row));
        }
    }

private slots:
    // Qt Test runs this before each test function and each data row, and skips that run if a check
    // here fails. The locale is set before the window is built, and the dialogs are scripted last
    // because they need the window.
    void init() {
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        window_ = std::make_unique<QuillonWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    // Qt Test runs this after a failed test as well, so the window is gone before init() makes the
    // next one.
    void cleanup() { window_.reset(); }

    void windowShowsTheQueryAndConfigurationTabs() {
        QCOMPARE(window_->windowTitle(), QString("Demo de Consulta configurações da UF no Portal GNRE"));
        QTabWidget* pages = window_->pageControl();
        QCOMPARE(pages->tabText(1),
                 QString("Mensagem de Consulta configurações da UF no Portal GNRE (TConsultaConfigUf)"));
        QCOMPARE(pages->tabText(2),
                 QString("Retorno da Mensagem de Consulta configurações da UF no Portal GNRE (TConfigUf)"));
        // The query tab is page 1 and the configuration tab page 2. Page 0 is the one that opening
        // and saving switch to, as the later tests check.
        QCOMPARE(pages->currentIndex(), 1);
        int gridCount = 0;
        for (const auto& expected : kInitialGrids) {
            KeyValueGrid* g = grid(expected.name);
            // Ends the test with the grid's name before the pointer is used.
            QVERIFY2(g != nullptr, expected.name);
            QCOMPARE(g->keys(), expected.rows);
            QCOMPARE(values(expected.name), expected.values);
            QCOMPARE(g->columnWidth(0), 160);
            ++gridCount;
        }
        // The loop proves that each listed grid exists; this count proves the reverse, that the
        // window has no grid missing from kInitialGrids. A new grid needs an entry there.
        QCOMPARE(window_->findChildren<KeyValueGrid*>().size(), gridCount);
        auto* receitaTabs = Named<QTabWidget>(*window_, "PageControl1");
        QVERIFY(receitaTabs != nullptr);
        QCOMPARE(receitaTabs->count(), 1);
        QCOMPARE(receitaTabs->tabText(0), QString("Receita"));
        // Captions are collected first and compared as a whole, so a missing, added or moved tab
        // fails alike.
        for (const auto& expected : kConfigTabs) {
            auto* tabs = Named<QTabWidget>(*window_, expected.pageControl);
            QVERIFY2(tabs != nullptr, expected.pageControl);
            QStringList captions;
            for (int i = 0; i < tabs->count(); ++i) {
                captions.append(tabs->tabText(i));
            }
            QCOMPARE(captions, expected.captions);
            QCOMPARE(tabs->currentIndex(), expected.selected);
        }
    }

    // Each row gives what is typed, what the grids show after "1.Novo", the notes in the log and
    // the XML between the root's open start tag and its end tag.
    void composeWritesTheSanitizedRows_data() {
        QTest::addColumn<QStringList>("typed");  // Ambiente, Uf, Courier, AtributoCourier, TiposGnre
        QTest::addColumn<QStringList>("shown");  // the rows after "1.Novo"
        QTest::addColumn<QStringList>("notes");  // what the log says of them after its success line
        QTest::addColumn<QByteArray>("content");
        // Rows typed and shown as Ambiente, Uf, Courier; the two flags stay empty unless given.
        const auto row = [](const char* name, QStringList typed, QStringList shown, QStringList notes,
                            const char* content) {
            // setQueryRows() indexes five values and queryRows() returns five, so the short lists
            // below are filled up with empty flags.
            while (typed.size() < 5) {
                typed.append(QString());
            }
            while (shown.size() < 5) {
                shown.append(QString());
            }
            QTest::newRow(name) << typed << shown << notes << QByteArray(content);
        };
        const QString uf = "a sigla da UF, duas letras maiúsculas";
        const QString code = "o código da receita, 6 dígitos";
        row("design values", {"2", "BA", "100056"}, {"2", "BA", "100056"}, {},
            "><ambiente>2</ambiente><uf>BA</uf><receita>100056</receita>");
        // The attribute belongs to receita, and tiposGnre is written after it although its row
        // stands in the first grid, beside Ambiente and Uf.
        row("courier S and tiposGnre, in the schema's order", {"2", "RJ", "100056", "S", "N"},
            {"2", "RJ", "100056", "S", "N"}, {},
            "><ambiente>2</ambiente><uf>RJ</uf><receita "
            "courier=\"S\">100056</receita><tiposGnre>N</tiposGnre>");
        // One character is kept, so "12" becomes "1". The log names both the old and the new
        // value.
        row("Ambiente 12 is cut to 1", {"12", "BA", "100056"}, {"1", "BA", "100056"},
            {ChangedRowLog("Ambiente", "12", "1")},
            "><ambiente>1</ambiente><uf>BA</uf><receita>100056</receita>");
        // An unfit value is reported but neither corrected nor held back: "ba" reaches the message
        // as typed.
        row("Uf ba keeps its case", {"2", "ba", "100056"}, {"2", "ba", "100056"},
            {UnfitRowLog("Uf", "ba", uf)}, "><ambiente>2</ambiente><uf>ba</uf><receita>100056</receita>");
        // Two notes for one row: "B.A" is cut to two characters, and the remaining "B." is still
        // not two capital letters. The change is logged before the verdict on the result.
        row("Uf B.A is cut to B.", {"2", "B.A", "100056"}, {"2", "B.", "100056"},
            {ChangedRowLog("Uf", "B.A", "B."), UnfitRowLog("Uf", "B.", uf)},
            "><ambiente>2</ambiente><uf>B.</uf><receita>100056</receita>");
        // The order of the two steps shows in the result: cutting to six characters gives
        // "10-005", and dropping the hyphen then leaves the five digits "10005". Filtering first
        // would have given the valid code 100056.
        row("Courier 10-0056 is cut, then filtered", {"2", "BA", "10-0056"}, {"2", "BA", "10005"},
            {ChangedRowLog("Courier", "10-0056", "10005"), UnfitRowLog("Courier", "10005", code)},
            "><ambiente>2</ambiente><uf>BA</uf><receita>10005</receita>");
        row("a courier flag of a word is cut and said so", {"2", "BA", "100056", "Sim"},
            {"2", "BA", "100056", "S"}, {ChangedRowLog("AtributoCourier", "Sim", "S")},
            "><ambiente>2</ambiente><uf>BA</uf><receita courier=\"S\">100056</receita>");
        // An empty code leaves out the whole receita element instead of writing an empty one, and
        // the log has no note about it.
        row("empty Courier leaves receita out", {"2", "BA", ""}, {"2", "BA", ""}, {},
            "><ambiente>2</ambiente><uf>BA</uf>");
        // A blank counts as empty: the row is shown empty and ambiente is left out, without a note
        // that anything was changed.
        row("empty Ambiente puts uf first", {" ", "BA", "100056"}, {"", "BA", "100056"}, {},
            "><uf>BA</uf><receita>100056</receita>");
        // Notes come in the order Ambiente, Uf, Courier. Outer blanks are gone before the
        // comparison, so the note for Uf quotes "'é" and not " 'é ". A row that was emptied gets
        // its own note and no further one about being unfit.
        row("sanitizer empties Ambiente and Courier", {"x", " 'é ", "abc"}, {"", "e", ""},
            {EmptiedRowLog("Ambiente", "x"), ChangedRowLog("Uf", "'é", "e"), UnfitRowLog("Uf", "e", uf),
             EmptiedRowLog("Courier", "abc")},
            "><uf>e</uf>");
        // With no child at all the root becomes a self-closing tag, which is why this content is
        // "/>".
        row("every row empty", {"", "", ""}, {"", "", ""}, {}, "/>");
    }
    void composeWritesTheSanitizedRows() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notes);
        QFETCH(QByteArray, content);
        setQueryRows(typed);
        QVERIFY(Click(*window_, "ButtonNovo"));
        // The whole log is compared, so a surplus note fails as much as a missing one.
        QCOMPARE(LogTexts(*window_), QStringList{kLog.composed} + notes);
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        // Composing writes the sanitized values back into the grids, so the rows show what the
        // message holds.
        QCOMPARE(queryRows(), shown);

        const QString path = saveAs("consulta.xml");
        // A self-closing root has no end tag; just the final line break follows it.
        const QByteArray closing = content == "/>" ? "\n" : "</TConsultaConfigUf>\n";
        QCOMPARE(ReadFile(path), kDeclaration + kRootStart + content + closing);
        QCOMPARE(LogTexts(*window_).last(), kLog.saved(path));
        QCOMPARE(window_->preview()->shownPath(), path);
        // Composing stayed on page 1; saving is what moves to page 0.
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
    }

    void clearFieldsZeroesEveryGridAndComposesZeros() {
        // Starts on the configuration tab so that the switch back to page 1 can be seen; a new
        // window is on page 1 already.
        window_->pageControl()->setCurrentIndex(2);
        QVERIFY(Click(*window_, "ButtonLimparCamposRetorno"));
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        for (const auto& g : kInitialGrids) {
            // Clearing writes "0", not an empty text, into both tabs' grids. Several tests below
            // rely on this to tell a row that was filled with nothing from one that was not
            // touched.
            QCOMPARE(values(g.name), QStringList(g.rows.size(), "0"));
        }
        QVERIFY(LogTexts(*window_).isEmpty());
        QVERIFY(Click(*window_, "ButtonNovo"));
        // "0" is not empty, so the optional parts are written too: the courier attribute, receita
        // and tiposGnre.
        QCOMPARE(window_->currentMessage()->document().toBytes(),
                 kDeclaration + kRootStart +
                     "><ambiente>0</ambiente><uf>0</uf><receita "
                     "courier=\"0\">0</receita><tiposGnre>0</tiposGnre>" +
                     "</TConsultaConfigUf>\n");
    }

    void aSaveOntoAFullDiskKeepsTheEarlierQuery() {
        // Composes a query first, so that the window holds a message when the save is tried.
        QVERIFY(Click(*window_, "ButtonNovo"));
        CheckSaveOntoAFullDiskKeepsTheOriginal(*window_, *dialogs_, "pedido.xml");
    }

    void saveWritesTheComposedQueryAndOpenRestoresIt() {
        grid("ValueListEditor76")->setValue("Uf", "PE");
        QVERIFY(Click(*window_, "ButtonNovo"));
        grid("ValueListEditor76")->setValue("Uf", "SP");  // typed after composing: not saved
        const QString path = saveAs("pedido.xml");
        // The suggested name takes the UF from the composed message, PE, and not from the row,
        // which says SP by now.
        QCOMPARE(dialogs_->suggestedNames(), QStringList{"PE-ped-consConfigUF-GNRE.xml"});
        QVERIFY(ReadFile(path).contains("<uf>PE</uf>"));

        // Clears the rows so that the values checked after opening can only come from the file.
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        open(path, "ButtonAbrir");
        QCOMPARE(LogTexts(*window_).last(), kLog.loaded);
        QCOMPARE(queryRows(), QStringList({"2", "PE", "100056", "", ""}));
        QCOMPARE(window_->preview()->shownPath(), path);
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
    }

    void openShowsQueriesAsStored_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QTest::addColumn<QString>("file");  // a shared sample, or the text of a file to write
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("sample with receita text and courier S")
            << SharedFile("samples/constructed_req_TConsultaConfigUf_receita_courier.xml")
            << QStringList({"2", "RJ", "100056", "S", ""});
        // Two rules in one row: Courier loses its starting value 100056 because the file has no
        // receita, and " ba " keeps its blanks, since opening does not sanitize as composing does.
        QTest::newRow("no receita empties Courier")
            << "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente><uf> ba </uf>"
               "</TConsultaConfigUf>"
            << QStringList({"1", " ba ", "", "", ""});
        // The namespace decides, not the prefix. The code stands in the courier attribute here and
        // must appear in Courier, with the flag row left empty.
        QTest::newRow("prefixed elements")
            << "<q:TConsultaConfigUf xmlns:q=\"http://www.gnre.pe.gov.br\"><q:ambiente>2</q:ambiente>"
               "<q:uf>AL</q:uf><q:receita courier=\"100030\"/></q:TConsultaConfigUf>"
            << QStringList({"2", "AL", "100030", "", ""});
        QTest::newRow("an older editor's file: the code in courier")
            << "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf>"
               "<receita courier=\"100056\"/></TConsultaConfigUf>"
            << QStringList({"2", "BA", "100056", "", ""});
        // The counterpart of the row above: the same attribute holding "S" is a flag, so it goes
        // to AtributoCourier and Courier stays empty.
        QTest::newRow("courier S without a code")
            << "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf>"
               "<receita courier=\"S\"/></TConsultaConfigUf>"
            << QStringList({"2", "BA", "", "S", ""});
        QTest::newRow("tiposGnre asked")
            << "<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf>"
               "<tiposGnre>S</tiposGnre></TConsultaConfigUf>"
            << QStringList({"2", "BA", "", "", "S"});
    }
    void openShowsQueriesAsStored() {
        QFETCH(QString, file);
        QFETCH(QStringList, shown);
        // A text that starts with "<" is XML to be written to a file first; anything else is
        // already the path of a sample.
        const QString path = file.startsWith('<') ? WriteFile(dir_, "consulta.xml", file.toUtf8()) : file;
        open(path, "ButtonAbrir");
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(queryRows(), shown);
        QVERIFY(window_->currentMessage().has_value());
        QCOMPARE(window_->preview()->shownPath(), path);
    }

    // Three different reasons for a refusal: another root element, a root that is never closed,
    // and the right element names outside the GNRE namespace.
    void queryTabRefusesWhatIsNoQuery_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a configuration") << AsLibraryWrites(kCompleteConfig);
        QTest::newRow("not well-formed")
            << QByteArray("<TConsultaConfigUf xmlns=\"http://www.gnre.pe.gov.br\">");
        QTest::newRow("no namespace") << QByteArray("<TConsultaConfigUf><uf>SP</uf></TConsultaConfigUf>");
    }
    void queryTabRefusesWhatIsNoQuery() {
        QFETCH(QByteArray, bytes);
        QVERIFY(Click(*window_, "ButtonNovo"));
        // Kept to prove after the failed opening that the composed message is still the current
        // one, byte for byte.
        const QByteArray composed = window_->currentMessage()->document().toBytes();
        // Typed after composing, so this value exists in the grid alone. A refused file that
        // refilled or reset the rows would lose it.
        grid("ValueListEditor76")->setValue("Uf", "MG");
        open(WriteFile(dir_, "outro.xml", bytes), "ButtonAbrir");
        QCOMPARE(LogTexts(*window_), QStringList({kLog.composed, kLog.loadFailed}));
        // A refused file still switches to page 0.
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(window_->currentMessage()->document().toBytes(), composed);
        QCOMPARE(queryRows(), QStringList({"2", "MG", "100056", "", ""}));
        // Nothing was saved and the refused file is not shown, so the preview has no path.
        QVERIFY(window_->preview()->shownPath().isEmpty());
    }

    // Beside the grids: every receita (aceitaPgPix, tiposGnre) and the state's limits and the emitter's
    // address demand of manual 2.17, which a 2.13 reader does not know and must not refuse.
    void everyReceitaAndTheStatesLimitsAreShownBesideTheGrids() {
        // The two receitas differ on purpose: the first has tiposGnre but no courier, the second
        // has courier but no tiposGnre and leaves out most other elements. Each table column thus
        // meets a present and an absent value.
        const QByteArray answer =
            "<TConfigUf xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente><uf>BA</uf>"
            "<situacaoConsulta><codigo>450</codigo><descricao>ok</descricao></situacaoConsulta><receitas>"
            "<receita codigo=\"100099\" descricao=\"ICMS "
            "ST\"><exigeDetalhamentoReceita>N</exigeDetalhamentoReceita>"
            "<exigeProduto>N</exigeProduto><exigePeriodoReferencia "
            "campo=\"referencia\">N</exigePeriodoReferencia>"
            "<valorExigido>P</valorExigido><exigeDocumentoOrigem "
            "campo=\"documentoOrigem\">N</exigeDocumentoOrigem>"
            "<exigeContribuinteDestinatario>N</exigeContribuinteDestinatario>"
            "<exigeCamposAdicionais campo=\"camposExtras\">N</exigeCamposAdicionais>"
            "<tiposGnre><tipoGnre>0</tipoGnre></tiposGnre><aceitaPgPix>S</aceitaPgPix></receita>"
            "<receita codigo=\"100056\" descricao=\"ICMS ST apuração\" "
            "courier=\"S\"><aceitaPgPix>N</aceitaPgPix>"
            "</receita></receitas>"
            "<qtdMaximas><guiasPorLote>50</guiasPorLote></qtdMaximas>"
            "<enderecoObr><emitCpf>S</emitCpf><emitCnpj>N</emitCnpj></enderecoObr></TConfigUf>";
        openConfig("config217.xml", AsLibraryWrites(answer));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        // The grids have room for one receita and show the first, 100099; the table below lists
        // both.
        QCOMPARE(grid("ValueListEditor2")->value("Codigo"), QString("100099"));
        auto* summary = Named<QTabWidget>(*window_, "PageControlResumoUf");
        QVERIFY(summary != nullptr);
        // The summary must sit on the configuration page itself, not merely somewhere in the
        // window.
        QVERIFY(window_->pageControl()->widget(2)->isAncestorOf(summary));
        QCOMPARE(summary->tabText(0), QString("Receitas da UF"));
        QCOMPARE(summary->tabText(1), QString("Limites da UF"));
        // Columns are code, description, courier flag, aceitaPgPix and the GNRE types. What a
        // receita lacks is an empty cell: courier in the first line, the types in the second.
        QCOMPARE(editor::TableLines(*Named<QTableView>(*window_, "GridReceitasUf")),
                 QList<QStringList>(
                     {{"100099", "ICMS ST", "", "S", "0"}, {"100056", "ICMS ST apuração", "S", "N", ""}}));
        // Each limit is named by its path below the root, followed by its value and an
        // explanation, in document order.
        QCOMPARE(editor::TableLines(*Named<QTableView>(*window_, "GridLimitesUf")),
                 QList<QStringList>({{"qtdMaximas/guiasPorLote", "50", "guias num lote, no máximo"},
                                     {"enderecoObr/emitCpf", "S",
                                      "endereço do emitente obrigatório quando o emitente tem CPF (S/N)"},
                                     {"enderecoObr/emitCnpj", "N",
                                      "endereço do emitente obrigatório quando o emitente tem CNPJ (S/N)"}}));
        // "Limpar Campos" zeroes the grids; the tables keep showing the open answer.
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        QCOMPARE(Named<QTableView>(*window_, "GridReceitasUf")->model()->rowCount(), 2);
    }

    void aCompleteConfigurationFillsAll46Rows() {
        openConfig("config.xml", AsLibraryWrites(kCompleteConfig));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        // The fixture's values are UTF-8 bytes, so they are decoded as such before the comparison;
        // accented texts would differ otherwise.
        compareConfigRows(1, 46, [](const ShownRow& row) { return QString::fromUtf8(row.value); });
        QCOMPARE(window_->preview()->shownPath(), dir_.filePath("config.xml"));
        QVERIFY(window_->preview()->toPlainText().contains("Autopeças"));
        QVERIFY(window_->currentResponse().has_value());
        // The query tab is left alone.
        QCOMPARE(queryRows(), QStringList({"2", "BA", "100056", "", ""}));
    }

    // The last column is the first step that finds no value. With 7, steps 1 to 6 show the file's
    // values and steps 7 to 46 stay as they were.
    void theFillStopsAtTheFirstStepWithoutAValue_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("failingStep");
        QTest::newRow("receitas without receita") << Renamed("receita", "outraReceita") << 7;
        QTest::newRow("produtos without produto") << Renamed("produto", "outroProduto") << 17;
        // The list item exists here, but its text is no number. That stops the fill just as a
        // missing item does.
        QTest::newRow("tamanho abc") << CompleteConfigWith("<tamanho>44<", "<tamanho>abc<") << 42;
    }
    void theFillStopsAtTheFirstStepWithoutAValue() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, failingStep);
        // A good configuration goes first so that the preview has an earlier file to keep, and the
        // clearing then sets the grids to "0". Rows the partial fill never reaches can be
        // recognised by that "0".
        openConfig("anterior.xml", kCompleteConfig);
        QVERIFY(Click(*window_, "ButtonLimparCamposRetorno"));
        openConfig("parcial.xml", AsLibraryWrites(bytes));
        // The entries are one for each opening: clearing logs nothing, and a fill that stops
        // halfway counts as a failed load.
        QCOMPARE(LogTexts(*window_), QStringList({kLog.loaded, kLog.loadFailed}));
        compareConfigRows(1, failingStep - 1,
                          [](const ShownRow& row) { return QString::fromUtf8(row.value); });
        compareConfigRows(failingStep, 46, [](const ShownRow&) { return QString("0"); });
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        // The file is kept as the current configuration (its message, without the blanks between
        // elements that a tree only read leaves out) but not shown.
        QCOMPARE(window_->preview()->shownPath(), dir_.filePath("anterior.xml"));
        QCOMPARE(XmlDifference(window_->currentResponse()->document().toBytes(),
                               ReadFile(dir_.filePath("parcial.xml"))),
                 QString());
    }

    // casasDecimais is optional in the schema: a campoAdicional without it is shown whole.
    void anAbsentOptionalElementGivesAnEmptyRow() {
        // Replacing the element with nothing removes it whole, tags included, unlike an element
        // that is present with an unusable text.
        openConfig("config.xml", AsLibraryWrites(CompleteConfigWith("<casasDecimais>3</casasDecimais>", "")));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        compareConfigRows(1, 46, [](const ShownRow& row) {
            // The row name alone is enough to pick the step, because CasasDecimais occurs in a
            // single grid.
            return QString::fromLatin1(row.row) == QLatin1String("CasasDecimais")
                       ? QString()
                       : QString::fromUtf8(row.value);
        });
        QCOMPARE(window_->preview()->shownPath(), dir_.filePath("config.xml"));
    }

    void valuesAreShownAsRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("shown");
        // The size is shown as a number, so "007" loses its leading zeros and appears as "7".
        QTest::newRow("tamanho 007") << CompleteConfigWith("<tamanho>44<", "<tamanho>007<")
                                     << "ValueListEditor32"
                                     << "Tamanho"
                                     << "7";
        // Blanks at either end of an attribute value belong to it and are not trimmed.
        QTest::newRow("accents and blanks kept")
            << CompleteConfigWith("descricao=\"ICMS Substituição Tributária por Operação\"",
                                  "descricao=\"  Substituição Tributária  \"")
            << "ValueListEditor2"
            << "Descricao"
            << "  Substituição Tributária  ";
        // The row shows the campo attribute of the removed element, so it must end up empty and
        // the fill must go on.
        QTest::newRow("absent exigeConvenio")
            << CompleteConfigWith("<exigeConvenio campo=\"c15_convenio\">N</exigeConvenio>", "")
            << "ValueListEditor29"
            << "Campo"
            << "";
    }
    void valuesAreShownAsRead() {
        QFETCH(QByteArray, bytes);
        // These locals hide the member function of the same name, hence the direct call of Grid()
        // and the this-> below.
        QFETCH(QString, grid);
        QFETCH(QString, row);
        QFETCH(QString, shown);
        // Sets the rows to "0" first. Without it, the row that expects an empty text would pass on
        // a new window even if the fill never touched it.
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        openConfig("config.xml", AsLibraryWrites(bytes));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(Grid(*window_, grid)->value(row), shown);
        // The fill went on to the last step.
        QCOMPARE(this->grid("ValueListEditor9")->value("Versao"), QString("1.00"));
    }

    // Everything after situacaoConsulta is optional in the schema: the refusal is shown whole.
    void theRefusalSampleIsShownWhole() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        const QString sample = SharedFile("samples/constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml");
        open(sample, "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        // Values of steps 1 to 6, in step order.
        const QStringList shown{"1", "SP", "453", "UF não cadastrada neste ambiente!", "", ""};
        compareConfigRows(1, 6,
                          [&](const ShownRow& row) { return shown[&row - kCompleteConfigRows.data()]; });
        // Empty and not "0": the fill ran through these steps and wrote nothing into them, instead
        // of stopping at step 7.
        compareConfigRows(7, 46, [](const ShownRow&) { return QString(); });
        QCOMPARE(window_->preview()->shownPath(), sample);
    }

    void aQueryFileOnTheConfigurationTabChangesNothing() {
        QVERIFY(Click(*window_, "ButtonNovo"));
        const QString query = saveAs("consulta.xml");
        window_->pageControl()->setCurrentIndex(2);
        open(query, "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_).last(), kLog.loadFailed);
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        for (const auto& g : kInitialGrids) {
            // The starting values also hold for the query grids, because composing from them
            // changes none of them.
            QCOMPARE(values(g.name), g.values);
        }
        QVERIFY(!window_->currentResponse().has_value());
        // The path is unchanged because a refused file does not replace what the preview shows.
        QCOMPARE(window_->preview()->shownPath(), query);  // still the saved query
    }

    void cancelledDialogsChangeNothing() {
        // No answer was scripted for the dialogs, so each of the three ends as cancelled.
        QVERIFY(Click(*window_, "ButtonSalvar"));
        QVERIFY(Click(*window_, "ButtonAbrir"));
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        // Saving asks for a name even with nothing composed. There is no UF to put in front then,
        // so the suggestion starts with the hyphen.
        QCOMPARE(dialogs_->suggestedNames(), QStringList{"-ped-consConfigUF-GNRE.xml"});
        QCOMPARE(dialogs_->openAsks(), 2);
        QVERIFY(LogTexts(*window_).isEmpty());
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        QVERIFY(!window_->currentMessage().has_value());
        QVERIFY(!window_->currentResponse().has_value());
    }

    void validarChecksTheMessageOfEitherTab() {
        // The schemas are prepared in a folder of their own below the temporary one; without them
        // there is nothing to validate against and the test is skipped.
        if (!UseSharedSchemas(SharedFile(""), dir_.filePath("esquemas"))) {
            QSKIP("no GNRE schemas in ../shared/gnre");
        }
        QVERIFY(Click(*window_, "ButtonNovo"));
        QVERIFY(Click(*window_, "ButtonValidar"));
        const QString composed = LogTexts(*window_).last();
        // The message was composed but not saved, so the log describes it in words instead of a
        // path. Just the start of the line and the part with type and version are checked.
        QVERIFY2(composed.startsWith(" - Validar mensagem gerada (ainda não salva): ") &&
                     composed.contains("(TConsultaConfigUf 1.00, esquema "),
                 qPrintable(composed));

        const QString answer = SharedFile("samples/constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml");
        // The answer has to be in place before the click, because the dialog is asked while the
        // click is handled.
        dialogs_->answerOpen(answer);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QVERIFY(Click(*window_, "ButtonValidarRetorno"));
        // This message came from a file, so the line names its path, and here the whole line is
        // compared, schema and package included.
        QCOMPARE(LogTexts(*window_).last(),
                 " - Validar arquivo " + answer +
                     ": sem problemas (TConfigUf 1.00, esquema config_uf_v1.00.xsd, pacote 2.05)");
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<QuillonWindow> window_;
    // Kept beside the window so that tests can script answers and read back the suggested names
    // and the number of open dialogs.
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::quillon

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(kestrel::quillon::QuillonWindowTest)
#include "quillon_window_test.moc"
