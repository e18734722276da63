// Drives the tessera window's "Guias do resultado" and "Notícias" tabs: every guide of a result
// with what it pays or why it was refused, the grids following the guide chosen, copying the
// linha digitável and the PIX text, and the payment file saved beside the guides' PDFs.
#include <kestrel/testing/shared_material.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "editor_gui_test_support.h"
#include "gui/read_only_table.h"
#include "gui/tessera_window.h"
#include "result_with_guides.h"
#include "three_guides_result.h"

namespace kestrel::tessera {

using namespace kestrel::editor::testing;
using editor::TableLines;

namespace {

// Must equal the qrcodePayload of the first guide in kThreeGuidesResult byte for byte, because the
// table, the field list, the clipboard and the log are all compared with it.
const QString kPixBa =
    "00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/"
    "0a1b2c3d4e5f60718293a4b5c6520400005303986540615."
    "005802BR5920SEFAZ EXEMPLO GNRE6008SALVADOR62070503***6304ABCD";
// The third guide's payload. It differs from the first one's, so a payload shown on the wrong line
// fails the comparison.
const QString kPixPe =
    "00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/"
    "ffeeddccbbaa99887766554433520400005303986540512."
    "345802BR5920SEFAZ EXEMPLO GNRE6006RECIFE62070503***63041234";

// Supplies the loaded and loadFailed lines expected in the log after a result is opened.
const ActionLogTexts kLog(QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"));

}  // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test starts with a new
// window and new scripted dialogs. The temporary folder and the file counter belong to the object
// and last through all tests.
class ResultGuidesTabTest : public QObject {
    Q_OBJECT
private:
    // Widgets are looked up anew on each call, because init() replaces the window and a kept
    // pointer would dangle.
    QTableView* table(const char* name) { return Named<QTableView>(*window_, name); }
    // The list of guides and what it shows.
    QTableView* guides() { return Named<QTableView>(*window_, "GridGuiasResultado"); }
    int guideLines() { return guides()->model()->rowCount(); }
    void openResult(const QByteArray& bytes) {
        // The counter gives each opened file its own name (resultado1.xml, resultado2.xml), also
        // across tests, since they share the folder.
        const QString path = WriteFile(dir_, QString("resultado%1.xml").arg(++files_), bytes);
        // On failure QVERIFY returns from this helper only; the test is marked failed but its
        // caller runs on.
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, path, "ButtonAbrirRetorno"));
    }
    // Reads from the shared samples, so a test must call the skip macro before it.
    void openSample(const char* name) {
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, SharedFile(QString("samples/") + name),
                                  "ButtonAbrirRetorno"));
    }
    // Rows count from 0, so choose(0) picks the guide numbered 1. The selection changes only when
    // the row differs from the current one; after a load that is the last guide.
    void choose(int row) { guides()->setCurrentIndex(guides()->model()->index(row, 3)); }
    // ValueListEditor2 is the guide's own grid and ValueListEditor9 that of its item.
    QString guia(const char* key) { return Grid(*window_, "ValueListEditor2")->value(key); }
    QString item(const char* key) { return Grid(*window_, "ValueListEditor9")->value(key); }
    // "path=value" of each line of the selected guide's fields.
    QStringList fields() {
        QStringList shown;
        // Each line has a path and a value, so an attribute reads like
        // "itensGNRE/item/valor@tipo=12".
        for (const QStringList& line : TableLines(*table("GridCamposGuia"))) {
            shown.append(line.join(u'='));
        }
        return shown;
    }

private slots:
    void init() {
        // The locale is set before the window is built, so the window never starts under the
        // machine's own.
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        window_ = std::make_unique<TesseraWindow>();
        // Comes after the window, which it takes as argument.
        dialogs_ = ScriptDialogs(*window_);
    }
    // Runs after a failed test too, so no window is left over for the next one.
    void cleanup() { window_.reset(); }

    void theTabsSitBesideTheGridsOfTheResult() {
        auto* pages = Named<QTabWidget>(*window_, "PageControlResultado");
        QVERIFY(pages != nullptr);
        QCOMPARE(pages->tabText(0), QString("Guias do resultado"));
        QCOMPARE(pages->tabText(1), QString("Notícias"));
        // The new tabs must lie inside the third page of the main page control.
        QVERIFY(window_->pageControl()->widget(2)->isAncestorOf(pages));
        QCOMPARE(guideLines(), 0);
        QStringList headers;
        for (int column = 0; column < guides()->model()->columnCount(); ++column) {
            headers.append(guides()->model()->headerData(column, Qt::Horizontal).toString());
        }
        // The order matters beyond this test: refusedGuidesShowWhyTheyWereRefused picks cells by
        // number, 1 for Situação, 4 for Valor, 7 for Linha digitável and 9 for Motivos da
        // rejeição.
        QCOMPARE(headers,
                 QStringList({"Guia", "Situação", "UF", "Receita", "Valor", "Vencimento", "Nosso número",
                              "Linha digitável", "PIX copia e cola", "Motivos da rejeição"}));
    }

    void everyGuideOfAProcessedBatchShowsWhatItPays() {
        openResult(testing::kThreeGuidesResult);
        // The whole log is compared, so any extra line written while loading fails here.
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        const QString processed = "0 - Processada com sucesso";
        // These guides have no c-numbered fields, so each cell comes from the first choice in
        // SummarizeGuide. The second guide has no qrcodePayload, hence its empty PIX cell. The bar
        // code has no column.
        QCOMPARE(TableLines(*guides()),
                 QList<QStringList>({
                     {"1", processed, "BA", "100099", "150.00", "2026-12-20", "2600000000000101",
                      "856200000011500000292028606302600006000000010108", kPixBa, ""},
                     {"2", processed, "RJ", "100102", "89.90", "2026-12-21", "2600000000000102",
                      "856200000003899000332028606302600006000000010207", "", ""},
                     {"3", processed, "PE", "100048", "12.34", "2026-12-22", "2600000000000103",
                      "856200000000123400332028606302600006000000010306", kPixPe, ""},
                 }));
        // The text of ResultContents: three guia elements, no pdfGuias, an arquivoPagamento and
        // two news items.
        QCOMPARE(Named<QLabel>(*window_, "LabelResumoResultado")->text(),
                 QString("3 guias; PDF das guias do portal: não; arquivo de pagamento: sim; 2 notícias"));
        // The grids hold the last guide, and that is the one selected.
        QCOMPARE(guides()->currentIndex().row(), 2);
        // Row 2 is the third guide, and its state shows that grids and selection agree.
        QCOMPARE(guia("UfFavorecida"), QString("PE"));
        // The source has "&amp;" in the second text; the table must show the character itself.
        QCOMPARE(TableLines(*table("GridNoticias")),
                 QList<QStringList>({{"2026-12-01 09:00:00", "Primeira", "Texto um"},
                                     {"2026-12-02 10:30:00", "Segunda", "Texto & dois"}}));
    }

    void choosingAGuideFillsTheGridsWithIt() {
        openResult(testing::kThreeGuidesResult);
        // Moves away from the last guide, so the values below can only come from refilling the
        // grids.
        choose(0);
        QCOMPARE(guia("UfFavorecida"), QString("BA"));
        QCOMPARE(item("Receita"), QString("100099"));
        QCOMPARE(item("DataVencimento"), QString("2026-12-20"));
        // This grid shows the tipo attribute of documentoOrigem, 10, and not its text, 4512.
        QCOMPARE(Grid(*window_, "ValueListEditor15")->value("Tipo"), QString("10"));
        QCOMPARE(Grid(*window_, "ValueListEditor8")->value("CNPJ"), QString("11222333000181"));
        // The guide has a single item, so the path carries no index. On failure the whole list is
        // printed.
        QVERIFY2(fields().contains("itensGNRE/item/documentoOrigem=4512"), qPrintable(fields().join('\n')));
        QVERIFY(fields().contains("valorGNRE=150.00"));
        QVERIFY(fields().contains("qrcodePayload=" + kPixBa));
        QVERIFY(fields().contains("contribuinteEmitente/razaoSocial=Comercio Modelo Ltda"));
        // A second choice shows that values of the guide before are replaced.
        choose(1);
        QCOMPARE(guia("UfFavorecida"), QString("RJ"));
        QCOMPARE(item("Receita"), QString("100102"));
        QVERIFY(fields().contains("itensGNRE/item/valor=89.90"));
        // Choosing a guide that fits the grids writes nothing to the log.
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        // Choosing shows; it adds nothing to the result.
        QVERIFY(!window_->currentResponse()->document().toBytes().contains("<c01_UfFavorecida"));
    }

    void theLinhaDigitavelAndThePixTextAreCopied() {
        openResult(testing::kThreeGuidesResult);
        choose(0);
        QVERIFY(Click(*window_, "ButtonCopiarLinhaDigitavel"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString("856200000011500000292028606302600006000000010108"));
        QVERIFY(Click(*window_, "ButtonCopiarPix"));
        QCOMPARE(QGuiApplication::clipboard()->text(), kPixBa);
        choose(1);
        QVERIFY(Click(*window_, "ButtonCopiarPix"));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 kPixBa);  // nothing to copy: the clipboard keeps its text
        // mid(1) drops the line about loading. Each of the three clicks leaves one line, the one
        // that copied nothing included, and that one names the guide and its situation.
        QCOMPARE(
            LogTexts(*window_).mid(1),
            QStringList(
                {" - Copiado para a área de transferência: linha digitável da guia 1, "
                 "856200000011500000292028606302600006000000010108",
                 " - Copiado para a área de transferência: texto PIX copia e cola da guia 1, " + kPixBa,
                 " - A guia 2 não tem texto PIX copia e cola (situação 0 - Processada com sucesso); nada "
                 "foi copiado."}));
    }

    void refusedGuidesShowWhyTheyWereRefused() {
        // Must stand before openSample, which would fail instead of skipping when the samples are
        // not there.
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        openSample("constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml");
        const QList<QStringList> lines = TableLines(*guides());
        QCOMPARE(lines.size(), 3);
        // A guide without reasons leaves the cell empty.
        QCOMPARE(lines[0][9], QString());
        QCOMPARE(lines[1][1], QString("1 - Invalidada pelo Portal"));
        // Each reason has the form that Motivo builds, code, description and field; the table puts
        // "; " between them.
        QCOMPARE(lines[1][9],
                 QString("213 - A Receita informada exige um Detalhamento! (campo item_detalhamentoReceita); "
                         "224 - Informe a Data de Vencimento! (campo item_dataVencimento)"));
        QCOMPARE(lines[2][9],
                 QString("700 - Guia invalidada pela UF: TAXA DE JUROS AINDA NÃO DISPONÍVEL PARA A DATA "
                         "DE CÁLCULO (campo item_dataVencimento)"));
        // The first guide is the one to pay: its line and value.
        QCOMPARE(lines[0][4], QString("1234.56"));
        QCOMPARE(lines[0][7], QString("858800000128345609021315012021061515202100010000"));
        choose(1);
        // The index counts from 1 and appears because the guide has two motivo elements.
        QVERIFY(fields().contains("motivosRejeicao/motivo[2]/descricao=Informe a Data de Vencimento!"));
        // Only item repeats: valor is alone of its name within the second item, so it has no
        // index.
        QVERIFY(fields().contains("itensGNRE/item[2]/valor@tipo=12"));
        // A guide invalidated by the portal has no line to copy, and the log must say why.
        QVERIFY(Click(*window_, "ButtonCopiarLinhaDigitavel"));
        QCOMPARE(LogTexts(*window_).last(), QString(" - A guia 2 não tem linha digitável (situação 1 - "
                                                    "Invalidada pelo Portal); nada foi copiado."));
    }

    void whatIsNoResultLeavesTheGuidesOfTheLastOne() {
        openResult(testing::kThreeGuidesResult);
        // A document with another root is refused as a whole, so the three guides shown before
        // must stay.
        openResult(
            "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente></TConsLote_GNRE>");
        QCOMPARE(LogTexts(*window_).last(), kLog.loadFailed);
        QCOMPARE(guideLines(), 3);
        // This root is the right one but holds no resultado. It counts as opened, so guides and
        // news are emptied.
        openResult(
            "<TResultLote_GNRE "
            "xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente></TResultLote_GNRE>");
        QCOMPARE(guideLines(), 0);
        QCOMPARE(table("GridNoticias")->model()->rowCount(), 0);
    }

    void aGuideWhoseExtraFieldHasNoCodeIsListedAndSaidSo() {
        // The first guide's campoExtra has no codigo, which makes FillGuideGrids throw; the second
        // guide has no extra field at all.
        openResult(
            "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><resultado>"
            "<guia><ufFavorecida>SP</ufFavorecida><c39_camposExtras><campoExtra><valor>x</valor></campoExtra>"
            "</c39_camposExtras></guia><guia><ufFavorecida>MG</ufFavorecida></guia></resultado></"
            "TResultLote_GNRE>");
        // Both guides are listed, since the summaries do not read the extra fields.
        QCOMPARE(guideLines(), 2);
        choose(0);
        // Choosing the first guide must end in a message and not in an escaped exception.
        QCOMPARE(
            LogTexts(*window_).last(),
            QString(
                " - A guia 1 não coube inteira nas grades: um campoExtra dela tem código vazio ou que não é "
                "número inteiro. A aba \"Guias do resultado\" mostra todos os seus campos."));
        // The field list reads the elements directly, so it shows the value that the grids could
        // not take.
        QVERIFY(fields().contains("c39_camposExtras/campoExtra/valor=x"));
    }

    void thePaymentFileIsSavedBesideThePdfs() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        openSample(
            "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml");
        const QString folder = dir_.filePath("guias");
        // The answer has to be set before the click, because the click asks for the folder.
        dialogs_->answerFolder(folder);
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));
        const QString payment = folder + "/arquivoPagamento.txt";
        // The file holds the decoded text, not the base64 of the document.
        QCOMPARE(ReadFile(payment),
                 QByteArray("ARQUIVO DE PAGAMENTO FICTICIO - formato real nao verificado\n"));
        // The size logged is that of the decoded file: 59 characters and a line feed make 60
        // bytes.
        QVERIFY2(LogTexts(*window_).contains(" - Arquivo de pagamento gravado: " + payment + " (60 bytes)"),
                 qPrintable(LogTexts(*window_).join('\n')));
        QVERIFY(QFile::exists(folder + "/pdfGuias.pdf"));
    }

    void aPaymentFileThatIsNoBase64IsKeptAsItCame() {
        // Works on a copy, so the shared constant stays as it is for the other tests.
        QByteArray odd = testing::kThreeGuidesResult;
        // The searched text must match the constant exactly; otherwise replace() changes nothing
        // and the assertions below fail. The new text has spaces, ";", "!" and "é", none of which
        // belong to the base64 alphabet.
        odd.replace("<arquivoPagamento>QVJRVUlWTyBERSBQQUdBTUVOVE8K</arquivoPagamento>",
                    "<arquivoPagamento>linha 1; não é base64!</arquivoPagamento>");
        openResult(odd);
        const QString folder = dir_.filePath("guias-base64");
        dialogs_->answerFolder(folder);
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));
        // The other file name tells a reader that the content was not decoded; the bytes are the
        // UTF-8 text as it came.
        QCOMPARE(ReadFile(folder + "/arquivoPagamento-base64.txt"), QByteArray("linha 1; não é base64!"));
        QCOMPARE(
            LogTexts(*window_).last(),
            " - Arquivo de pagamento gravado como veio, sem decodificar (o texto de arquivoPagamento não é "
            "base64): " +
                folder + "/arquivoPagamento-base64.txt");
    }

    void aResultWithoutPaymentFileWritesNone() {
        // Generated results have neither arquivoPagamento nor pdfGuias.
        openResult(testing::ResultWithGuides(2));
        const QString folder = dir_.filePath("guias-sem-pagamento");
        dialogs_->answerFolder(folder);
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));
        // Matching the start of the name covers both arquivoPagamento.txt and
        // arquivoPagamento-base64.txt.
        QVERIFY(!QDir(folder).entryList(QDir::Files).join(' ').contains("arquivoPagamento"));
        // The log must not mention a payment file either. The summary label does say "arquivo de
        // pagamento: não", but it is not part of the log.
        for (const QString& line : LogTexts(*window_)) {
            QVERIFY2(!line.contains("pagamento"), qPrintable(line));
        }
    }

private:
    // Removed with its contents when the test object ends. The saving tests use different
    // subfolders, so no file of one is found by another.
    QTemporaryDir dir_;
    // Never reset between tests, or a later test would overwrite an earlier file.
    int files_ = 0;
    std::unique_ptr<TesseraWindow> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::tessera

QTEST_MAIN(kestrel::tessera::ResultGuidesTabTest)
#include "result_guides_tab_test.moc"
