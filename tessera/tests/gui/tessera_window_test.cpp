// Drives the real tessera window: the query tab (compose, save, open, clear)
// and the result tab (open a result as the transmission library writes it).
#include <guide_pdf.h>
#include <kestrel/testing/shared_material.h>
#include <result_sheets.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "editor_gui_test_support.h"
#include "gui/tessera_window.h"
#include "gui/xml_preview.h"
#include "result_with_guides.h"
#include "round_trip_support.h"

namespace kestrel::tessera {

using namespace kestrel::editor::testing;
using editor::KeyValueGrid;

namespace {

// The texts of this log derive from the message name. Tests compare LogTexts() with its composed,
// loaded, loadFailed and saved(path) members instead of spelling the lines out.
const ActionLogTexts kLog(QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"));

// The order is fixed: the five-value lists in the tests are read and written by position, so index
// 1 is the receipt. The spelling is that of the grid rows, "IncluirPDFGuias", while the XML
// element starts in lower case, "incluirPDFGuias".
const QStringList kQueryKeys{"ambiente", "numeroRecibo", "IncluirPDFGuias", "IncluirArquivoPagamento",
                             "IncluirNoticias"};

// Result grids with their rows, in the order the tab shows them.
const QList<QPair<QString, QStringList>> kResultGrids{
    {"ValueListEditor1", {"Ambiente", "NumeroRecibo"}},
    {"ValueListEditor7", {"Codigo", "Descricao"}},
    {"ValueListEditor2",
     {"Versao",
      "SituacaoGuia",
      "C01_UfFavorecida",
      "C02_receita",
      "C25_detalhamentoReceita",
      "C26_produto",
      "C27_tipoIdentificacaoEmitente",
      "C28_tipoDocOrigem",
      "C04_docOrigem",
      "C06_valorPrincipal",
      "C07_atualizacaoMonetaria",
      "C08_juros",
      "C09_multa",
      "C10_valorTotal",
      "C14_dataVencimento",
      "C29_dataLimitePagamento",
      "C15_convenio",
      "C16_razaoSocialEmitente",
      "C17_inscricaoEstadualEmitente",
      "C18_enderecoEmitente",
      "C19_municipioEmitente",
      "C20_ufEnderecoEmitente",
      "C21_cepEmitente",
      "C22_telefoneEmitente",
      "C34_tipoIdentificacaoDestinatario",
      "C36_inscricaoEstadualDestinatario",
      "C37_razaoSocialDestinatario",
      "C38_municipioDestinatario",
      "C23_informacoes",
      "C30_nossoNumero",
      "C33_dataPagamento",
      "C42_identificadorGuia",
      "UfFavorecida",
      "TipoGnre"}},
    {"ValueListEditor6", {"CNPJ", "CPF"}},
    {"ValueListEditor3", {"CNPJ", "CPF"}},
    {"ValueListEditor4", {"Periodo", "Mes", "Ano", "Parcela"}},
    {"ValueListEditor5", {"Codigo", "Tipo", "Valor"}},
    {"ValueListEditor8", {"CNPJ", "CPF", "IE"}},
    {"ValueListEditor9",
     {"Receita", "DetalhamentoReceita", "Produto", "DataVencimento", "Convenio", "NumeroControle",
      "NumeroControleFecp"}},
    {"ValueListEditor15", {"Tipo"}},
    {"ValueListEditor10", {"Periodo", "Mes", "Ano", "Parcela"}},
    {"ValueListEditor11", {"Tipo"}},
    {"ValueListEditor13", {"RazaoSocial", "Municipio"}},
    {"ValueListEditor12", {"CNPJ", "CPF", "IE"}},
    {"ValueListEditor14", {"Codigo", "Tipo", "Valor"}},
};

// One guide with every field set to a value that names it. What the tab does
// not show starts with "hidden-"; C01 keeps blanks around its value.
const QByteArray kEveryFieldResult =
    "<TResultLote_GNRE xmlns='http://www.gnre.pe.gov.br'>\n"
    "  <ambiente>2</ambiente><numeroRecibo>2100257819</numeroRecibo>\n"
    "  <situacaoProcess><codigo>402</codigo><descricao>Lote processado</descricao></situacaoProcess>\n"
    "  <resultado><guia versao='1.00'>\n"
    "    <situacaoGuia>g-situacao</situacaoGuia><c01_UfFavorecida> g-c01 "
    "</c01_UfFavorecida><c02_receita>g-c02</c02_receita>\n"
    "    <c25_detalhamentoReceita>g-c25</c25_detalhamentoReceita><c26_produto>g-c26</c26_produto>\n"
    "    <c27_tipoIdentificacaoEmitente>g-c27</c27_tipoIdentificacaoEmitente>\n"
    "    <c03_idContribuinteEmitente><CNPJ>c03-cnpj</CNPJ><CPF>c03-cpf</CPF></c03_idContribuinteEmitente>\n"
    "    <c28_tipoDocOrigem>g-c28</c28_tipoDocOrigem><c04_docOrigem>g-c04</c04_docOrigem>\n"
    "    "
    "<c06_valorPrincipal>g-c06</c06_valorPrincipal><c07_atualizacaoMonetaria>g-c07</"
    "c07_atualizacaoMonetaria>\n"
    "    <c08_juros>g-c08</c08_juros><c09_multa>g-c09</c09_multa><c10_valorTotal>g-c10</c10_valorTotal>\n"
    "    "
    "<c14_dataVencimento>g-c14</c14_dataVencimento><c29_dataLimitePagamento>g-c29</c29_dataLimitePagamento>\n"
    "    <c15_convenio>g-c15</c15_convenio><c16_razaoSocialEmitente>g-c16</c16_razaoSocialEmitente>\n"
    "    <c17_inscricaoEstadualEmitente>g-c17</c17_inscricaoEstadualEmitente>\n"
    "    "
    "<c18_enderecoEmitente>g-c18</c18_enderecoEmitente><c19_municipioEmitente>g-c19</c19_municipioEmitente>\n"
    "    <c20_ufEnderecoEmitente>g-c20</c20_ufEnderecoEmitente><c21_cepEmitente>g-c21</c21_cepEmitente>\n"
    "    <c22_telefoneEmitente>g-c22</c22_telefoneEmitente>\n"
    "    <c34_tipoIdentificacaoDestinatario>g-c34</c34_tipoIdentificacaoDestinatario>\n"
    "    "
    "<c35_idContribuinteDestinatario><CNPJ>c35-cnpj</CNPJ><CPF>c35-cpf</CPF></"
    "c35_idContribuinteDestinatario>\n"
    "    <c36_inscricaoEstadualDestinatario>g-c36</c36_inscricaoEstadualDestinatario>\n"
    "    <c37_razaoSocialDestinatario>g-c37</c37_razaoSocialDestinatario>\n"
    "    "
    "<c38_municipioDestinatario>g-c38</c38_municipioDestinatario><c23_informacoes>g-c23</c23_informacoes>\n"
    "    <c30_nossoNumero>g-c30</c30_nossoNumero><c33_dataPagamento>g-c33</c33_dataPagamento>\n"
    "    "
    "<c05_referencia><periodo>c05-periodo</periodo><mes>c05-mes</mes><ano>c05-ano</ano><parcela>c05-parcela</"
    "parcela>\n"
    "    </c05_referencia>\n"
    "    <c39_camposExtras>\n"
    "      <campoExtra><codigo>39</codigo><tipo>c39-tipo</tipo><valor>c39-valor</valor></campoExtra>\n"
    "      "
    "<campoExtra><codigo>40</codigo><tipo>hidden-c39-second</tipo><valor>hidden-c39-second</valor></"
    "campoExtra>\n"
    "    </c39_camposExtras>\n"
    "    "
    "<c42_identificadorGuia>g-c42</c42_identificadorGuia><ufFavorecida>g-uf</ufFavorecida><tipoGnre>g-tipo</"
    "tipoGnre>\n"
    "    "
    "<contribuinteEmitente><identificacao><CNPJ>em-cnpj</CNPJ><CPF>em-cpf</CPF><IE>em-ie</IE></"
    "identificacao>\n"
    "      <razaoSocial>hidden-razaoSocial</razaoSocial><endereco>hidden-endereco</endereco>\n"
    "      "
    "<municipio>hidden-municipio</municipio><uf>hidden-uf</uf><cep>hidden-cep</"
    "cep><telefone>hidden-telefone</telefone>\n"
    "    </contribuinteEmitente>\n"
    "    <itensGNRE><item>\n"
    "      <receita>i-receita</receita><detalhamentoReceita>i-detalhamento</detalhamentoReceita>\n"
    "      <documentoOrigem "
    "tipo='i-doc-tipo'>hidden-documento</documentoOrigem><produto>i-produto</produto>\n"
    "      "
    "<referencia><periodo>i-periodo</periodo><mes>i-mes</mes><ano>i-ano</ano><parcela>i-parcela</parcela></"
    "referencia>\n"
    "      <dataVencimento>i-vencimento</dataVencimento><valor tipo='i-valor-tipo'>hidden-valor</valor>\n"
    "      <convenio>i-convenio</convenio>\n"
    "      "
    "<contribuinteDestinatario><identificacao><CNPJ>de-cnpj</CNPJ><CPF>de-cpf</CPF><IE>de-ie</IE></"
    "identificacao>\n"
    "        "
    "<razaoSocial>de-razao</razaoSocial><municipio>de-municipio</municipio></contribuinteDestinatario>\n"
    "      <camposExtras>\n"
    "        "
    "<campoExtra><codigo>0007</codigo><tipo>i-extra-tipo</tipo><valor>i-extra-valor</valor></campoExtra>\n"
    "        <campoExtra><codigo>8</codigo><tipo>hidden-extra-second</tipo></campoExtra>\n"
    "      </camposExtras>\n"
    "      <numeroControle>i-controle</numeroControle><numeroControleFecp>i-fecp</numeroControleFecp>\n"
    "    </item></itensGNRE>\n"
    "    <valorGNRE>hidden-valorGNRE</valorGNRE><dataPagamento>hidden-dataPagamento</dataPagamento>\n"
    "    <identificadorGuia>hidden-identificadorGuia</identificadorGuia>\n"
    "    <dataLimitePagamento>hidden-dataLimitePagamento</dataLimitePagamento>\n"
    "    <informacoesComplementares><informacao>hidden-informacao</informacao></informacoesComplementares>\n"
    "    "
    "<nossoNumero>hidden-nossoNumero</nossoNumero><linhaDigitavel>hidden-linhaDigitavel</linhaDigitavel>\n"
    "    <codigoBarras>hidden-codigoBarras</codigoBarras>\n"
    "    <motivosRejeicao><motivo><codigo>hidden-motivo</codigo><descricao>hidden-descricao</descricao>\n"
    "      <campo>hidden-campo</campo></motivo></motivosRejeicao>\n"
    "  </guia></resultado>\n"
    "</TResultLote_GNRE>\n";

// What every result grid shows after opening kEveryFieldResult, row by row.
const QMap<QString, QStringList> kEveryFieldShown{
    {"ValueListEditor1", {"2", "2100257819"}},
    {"ValueListEditor7", {"402", "Lote processado"}},
    {"ValueListEditor2",
     {"1.00",  "g-situacao", " g-c01 ", "g-c02", "g-c25", "g-c26", "g-c27", "g-c28", "g-c04",
      "g-c06", "g-c07",      "g-c08",   "g-c09", "g-c10", "g-c14", "g-c29", "g-c15", "g-c16",
      "g-c17", "g-c18",      "g-c19",   "g-c20", "g-c21", "g-c22", "g-c34", "g-c36", "g-c37",
      "g-c38", "g-c23",      "g-c30",   "g-c33", "g-c42", "g-uf",  "g-tipo"}},
    {"ValueListEditor6", {"c03-cnpj", "c03-cpf"}},
    {"ValueListEditor3", {"c35-cnpj", "c35-cpf"}},
    {"ValueListEditor4", {"c05-periodo", "c05-mes", "c05-ano", "c05-parcela"}},
    {"ValueListEditor5", {"39", "c39-tipo", "c39-valor"}},
    {"ValueListEditor8", {"em-cnpj", "em-cpf", "em-ie"}},
    {"ValueListEditor9",
     {"i-receita", "i-detalhamento", "i-produto", "i-vencimento", "i-convenio", "i-controle", "i-fecp"}},
    {"ValueListEditor15", {"i-doc-tipo"}},
    {"ValueListEditor10", {"i-periodo", "i-mes", "i-ano", "i-parcela"}},
    {"ValueListEditor11", {"i-valor-tipo"}},
    {"ValueListEditor13", {"de-razao", "de-municipio"}},
    {"ValueListEditor12", {"de-cnpj", "de-cpf", "de-ie"}},
    {"ValueListEditor14", {"7", "i-extra-tipo", "i-extra-valor"}},
};

// A result answer as the transmission library hands it to the user: the
// payload element, which the portal sends with the ns1 prefix and the GNRE
// namespace declared as ns1 and as default, cut out behind the utf-8
// declaration and stored with a byte-order mark and CR LF line ends.
QByteArray AsTheLibraryWritesIt(QByteArray answer) {
    // The name is kept without angle brackets so that it serves the start tag, the end tag and the
    // test for an answer that already has the prefix. Such an answer skips the renaming and is
    // only cut out.
    const QByteArray marker = "ns1:TResultLote_GNRE";
    if (!answer.contains(marker)) {
        // The trailing blank in the pattern means the root must carry an attribute to be renamed.
        // "<TResultLote_GNRE xmlns=..." becomes "<ns1:TResultLote_GNRE xmlns:ns1=... xmlns=...".
        // The elements inside keep their bare names and stay in the default namespace.
        answer.replace("<TResultLote_GNRE ", "<" + marker + " xmlns:ns1=\"http://www.gnre.pe.gov.br\" ");
        answer.replace("</TResultLote_GNRE>", "</" + marker + ">");
    }
    // The cut runs from the root's start tag through its end tag, so an envelope, an earlier
    // declaration or a final newline falls away. The positions are used unchecked: the answer must
    // hold this element.
    const qsizetype start = answer.indexOf("<" + marker);
    const QByteArray endTag = "</" + marker + ">";
    const qsizetype end = answer.indexOf(endTag) + endTag.size();
    QByteArray payload = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + answer.mid(start, end - start);
    // Line ends are first brought to LF and only then to CR LF. With the second step alone, an
    // answer that already has CR LF would end up with CR CR LF.
    payload.replace("\r\n", "\n");
    payload.replace("\n", "\r\n");
    return "\xEF\xBB\xBF" + payload;
}

}  // namespace

// Drives one TesseraWindow per test through its buttons, grids and scripted file dialogs. A test
// sets rows or writes a file into dir_, clicks, and then checks four things that move separately:
// the log, the selected page, the grid rows and the preview's path. Some also check the message or
// response the window holds. The window and the dialogs are new for each test and each data row,
// while dir_ is shared by the whole run.
class TesseraWindowTest : public QObject {
    Q_OBJECT
private:
    // The grid is looked up by name on each call, so the pointer belongs to the window init() made
    // last and must not be kept beyond cleanup().
    KeyValueGrid* grid(const QString& name) { return Grid(*window_, name); }
    // Returns the values in the order of kQueryKeys, whatever was typed, so a result can be
    // compared with a plain five-value list.
    QStringList queryRows() {
        QStringList values;
        for (const QString& key : kQueryKeys) {
            values.append(grid("ValueListEditor76")->value(key));
        }
        return values;
    }
    void setQueryRows(const QStringList& values) {
        // The loop runs over the keys and not over the values, so the list must hold at least five
        // entries. A shorter one would be read past its end.
        for (int row = 0; row < kQueryKeys.size(); ++row) {
            grid("ValueListEditor76")->setValue(kQueryKeys[row], values[row]);
        }
    }
    // Reads every row named in kResultGrids into a map keyed by grid name. Each grid has at least
    // one key, so the map has an entry for each of the 15 grids, empty rows included, and can be
    // compared as a whole with kEveryFieldShown.
    QMap<QString, QStringList> resultRows() {
        QMap<QString, QStringList> shown;
        for (const auto& [name, keys] : kResultGrids) {
            for (const QString& key : keys) {
                // The map's operator[] creates the list at the first row of a grid; the later rows
                // are appended in key order.
                shown[name].append(grid(name)->value(key));
            }
        }
        return shown;
    }
    // Writes into the shared folder and replaces a file of the same name left by an earlier test.
    // The path is returned even if the file could not be opened, in which case the failure shows
    // up when the window opens it.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // The mode has no Text flag, so the CR LF ends and the byte-order mark reach the disk
        // unchanged. The file is closed when the function returns, before the window reads it.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
        return path;
    }
    // Writes `answer` as the library would and opens it on the result tab.
    QString openResult(const QString& name, const QByteArray& answer) {
        // The bytes go through AsTheLibraryWritesIt, so the answer must hold a result root. Tests
        // with a file that must reach the window exactly as given use writeFile() and open()
        // instead.
        const QString path = writeFile(name, AsTheLibraryWritesIt(answer));
        open(path, "ButtonAbrirRetorno");
        return path;
    }
    // The name the window proposes is recorded in dialogs_->suggestedNames(). That list starts
    // anew with each test, which is why tests with one save can compare the whole list.
    QString saveAs(const QString& name) {
        return SaveThroughDialog(*window_, *dialogs_, dir_.filePath(name));
    }
    // QVERIFY leaves only this function when it fails. The failure is recorded, but the calling
    // test goes on, so callers check the log themselves. Opening a file that the window rejects is
    // a normal use here: the tests then expect loadFailed in the log.
    void open(const QString& path, const char* button = "ButtonAbrir") {
        QVERIFY(OpenThroughDialog(*window_, *dialogs_, path, button));
    }

private slots:
    // QtTest calls this before each test function and each data row. The locale is pinned before
    // the window is built, and the window must exist before its dialogs can be scripted.
    void init() {
        PinBrazilianLocale();
        QVERIFY(dir_.isValid());
        window_ = std::make_unique<TesseraWindow>();
        dialogs_ = ScriptDialogs(*window_);
    }
    // The window is destroyed after each test, so no message, response or grid value carries over.
    // The files in dir_ stay.
    void cleanup() { window_.reset(); }

    void windowOpensOnTheQueryTabWithEmptyResultGrids() {
        QCOMPARE(window_->windowTitle(), QString("Demo de Consulta de Processamento de LOte de GNRE"));
        QTabWidget* pages = window_->pageControl();
        // The other tests use the page numbers checked here: 1 is the query tab and 2 the result
        // tab. Page 0 is the one selected after a file is opened or saved.
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(1),
                 QString("Mensagem de Consulta processamento de Lote de GNRE (consLote_GNRE)"));
        QCOMPARE(pages->tabText(2),
                 QString("Retorno da Mensagem de Consulta processamento de Lote de GNRE (resultLote_GNRE)"));
        QCOMPARE(pages->currentIndex(), 1);

        QCOMPARE(grid("ValueListEditor76")->keys(), kQueryKeys);
        // Other tests rely on these start values: clicking ButtonNovo without typing composes a
        // query for receipt 2100257819 with ambiente 2. The last flag is empty, so its element is
        // left out of the message.
        QCOMPARE(queryRows(), QStringList({"2", "2100257819", "N", "N", ""}));
        QCOMPARE(grid("ValueListEditor76")->columnWidth(0), 160);
        for (const auto& [name, keys] : kResultGrids) {
            // The check comes before the grid is dereferenced on the next line, and it prints the
            // name of the missing grid.
            QVERIFY2(grid(name) != nullptr, qPrintable(name));
            QCOMPARE(grid(name)->keys(), keys);
            // A fresh window shows one empty string per key, not zeroes; zeroes appear only after
            // the clear buttons.
            QCOMPARE(resultRows()[name], QStringList(keys.size(), QString()));
        }

        // Nested page controls: their tabs and the one selected at start.
        const struct {
            const char* name;
            QStringList tabs;
            // The index counts from 0. PageControl2 starts on 5, the last of its six tabs, while
            // the other three start on their first.
            int selected;
        } controls[] = {
            {"PageControl1", {"SituacaoProcess", "Resultado[x]"}, 0},
            {"PageControl2",
             {"C03_idContribuinteEmitente", "C35_idContribuinteDestinatario", "C05_referenciava",
              "C39_camposExtras", "ContribuinteEmitente.Identificacao", "ItensGNRE.Item"},
             5},
            {"PageControl3",
             {"DocumentoOrigem", "Referencia", "Valor", "ContribuinteDestinatario",
              "CamposExtras.CampoExtra"},
             0},
            {"PageControl4", {"Identificacao"}, 0},
        };
        // The captions are compared as whole lists, so an added, missing or reordered tab fails as
        // well as a renamed one.
        for (const auto& control : controls) {
            QTabWidget* tabs = Named<QTabWidget>(*window_, control.name);
            QVERIFY2(tabs != nullptr, control.name);
            QStringList captions;
            for (int i = 0; i < tabs->count(); ++i) {
                captions.append(tabs->tabText(i));
            }
            QCOMPARE(captions, control.tabs);
            QCOMPARE(tabs->currentIndex(), control.selected);
        }
        // Each grid sits on the tab that names it.
        QCOMPARE(Named<QTabWidget>(*window_, "PageControl2")->widget(3), grid("ValueListEditor5"));
        // The grid itself is the page of the tab, so the pointers are equal. Wrapping a grid in a
        // container widget would break these three checks.
        QCOMPARE(Named<QTabWidget>(*window_, "PageControl3")->widget(0), grid("ValueListEditor15"));
        QCOMPARE(Named<QTabWidget>(*window_, "PageControl4")->widget(0), grid("ValueListEditor12"));

        // Query tab buttons, left to right.
        window_->show();
        // The buttons get their final places only once the window is laid out, so it has to be on
        // screen before their x positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Starting at -1 lets a first button at x 0 pass. After that each button must lie strictly
        // to the right of the one before.
        int lastX = -1;
        for (const char* name : {"ButtonNovo", "ButtonAbrir", "ButtonSalvar", "ButtonLimparCampos"}) {
            QPushButton* button = Named<QPushButton>(*window_, name);
            QVERIFY2(button != nullptr, name);
            QVERIFY2(button->x() > lastX, name);
            lastX = button->x();
        }
    }

    // Each row gives what is typed, what the grid shows after ButtonNovo, the notes in the log and
    // the elements in the saved file. The notes must stand in the order the log has them, because
    // the lists are compared whole.
    void composeSaveAndReopen_data() {
        // ambiente, numeroRecibo, IncluirPDFGuias, IncluirArquivoPagamento, IncluirNoticias
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("cleaned");  // the rows after "1.Novo"
        QTest::addColumn<QStringList>("notes");    // what the log says of them, after the success line
        QTest::addColumn<QByteArray>("elements");  // the saved root's content
        QTest::newRow("design values") << QStringList({"2", "2100257819", "N", "N", ""})
                                       << QStringList({"2", "2100257819", "N", "N", ""}) << QStringList()
                                       << QByteArray(
                                              "<ambiente>2</ambiente><numeroRecibo>2100257819</numeroRecibo>"
                                              "<incluirPDFGuias>N</incluirPDFGuias>"
                                              "<incluirArquivoPagamento>N</incluirArquivoPagamento>");
        // Both receipt sizes, 10 and 14 digits, pass without a note, and so does S in each flag.
        // Here the fifth flag has a value, so all five elements are written.
        QTest::newRow("a 14-digit receipt and every option")
            << QStringList({"2", "26000000000001", "S", "S", "S"})
            << QStringList({"2", "26000000000001", "S", "S", "S"}) << QStringList()
            << QByteArray(
                   "<ambiente>2</ambiente><numeroRecibo>26000000000001</numeroRecibo>"
                   "<incluirPDFGuias>S</incluirPDFGuias><incluirArquivoPagamento>S</incluirArquivoPagamento>"
                   "<incluirNoticias>S</incluirNoticias>");
        // Two steps are visible: " 21-00257819 " is trimmed to "21-00257819", then the hyphen is
        // dropped to give "2100257819". The note quotes the trimmed text as the old value, so
        // outer blanks are not reported.
        QTest::newRow("trimmed and reduced to digits, never cut")
            << QStringList({"1", " 21-00257819 ", "N", "N", ""})
            << QStringList({"1", "2100257819", "N", "N", ""})
            << QStringList{ChangedRowLog("numeroRecibo", "21-00257819", "2100257819")}
            << QByteArray(
                   "<ambiente>1</ambiente><numeroRecibo>2100257819</numeroRecibo>"
                   "<incluirPDFGuias>N</incluirPDFGuias><incluirArquivoPagamento>N</"
                   "incluirArquivoPagamento>");
        // The receipt has 15 digits. It is neither cut to 14 nor left out: it stays in the grid
        // and in the file, and only the note says that it does not fit.
        QTest::newRow("a receipt of neither size is kept and reported")
            << QStringList({"2", "260000000000011", "N", "N", ""})
            << QStringList({"2", "260000000000011", "N", "N", ""})
            << QStringList{UnfitRowLog("numeroRecibo", "260000000000011", "10 ou 14 dígitos")}
            << QByteArray(
                   "<ambiente>2</ambiente><numeroRecibo>260000000000011</numeroRecibo>"
                   "<incluirPDFGuias>N</incluirPDFGuias><incluirArquivoPagamento>N</"
                   "incluirArquivoPagamento>");
        // "não" gives two notes: it is cut to "n", and "n" is not S or N because the case is kept.
        // "s" is unchanged by the cut and gets the second kind of note only. For each row the
        // change is noted before the misfit.
        QTest::newRow("one character each")
            << QStringList({"12", "2100257819", "Sim", "não", "s"})
            << QStringList({"1", "2100257819", "S", "n", "s"})
            << QStringList{ChangedRowLog("ambiente", "12", "1"), ChangedRowLog("IncluirPDFGuias", "Sim", "S"),
                           ChangedRowLog("IncluirArquivoPagamento", "não", "n"),
                           UnfitRowLog("IncluirArquivoPagamento", "n", "S ou N"),
                           UnfitRowLog("IncluirNoticias", "s", "S ou N")}
            << QByteArray(
                   "<ambiente>1</ambiente><numeroRecibo>2100257819</numeroRecibo>"
                   "<incluirPDFGuias>S</incluirPDFGuias>"
                   "<incluirArquivoPagamento>n</incluirArquivoPagamento><incluirNoticias>s</"
                   "incluirNoticias>");
        // "x" and the apostrophe hold no permitted character, so their rows are emptied and noted.
        // The receipt of two blanks also becomes empty, but without a note, since trimming alone
        // is not reported. With no value left, the root has no content.
        QTest::newRow("empty or emptied rows are left out")
            << QStringList({"x", "  ", "'", "", ""}) << QStringList({"", "", "", "", ""})
            << QStringList{EmptiedRowLog("ambiente", "x"), EmptiedRowLog("IncluirPDFGuias", "'")}
            << QByteArray();
        // "ñS" is cut to its first character before the filter drops it, so the row ends up empty.
        // The other order would have left "S".
        QTest::newRow("only the flags")
            << QStringList({"", "", "ñS", "S", ""}) << QStringList({"", "", "", "S", ""})
            << QStringList{EmptiedRowLog("IncluirPDFGuias", "ñS")}
            << QByteArray("<incluirArquivoPagamento>S</incluirArquivoPagamento>");
    }
    void composeSaveAndReopen() {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, cleaned);
        QFETCH(QStringList, notes);
        QFETCH(QByteArray, elements);
        setQueryRows(typed);
        // ButtonNovo both builds the message and writes the cleaned values back into the grid,
        // which is why the rows are read again below.
        QVERIFY(Click(*window_, "ButtonNovo"));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.composed} + notes);
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        QCOMPARE(queryRows(), cleaned);

        const QString path = saveAs("consulta.xml");
        // The receipt is already cleaned at this point, so the name has no typed blanks or
        // hyphens. With an emptied receipt it is just "-ped-rec-GNRE.xml".
        QCOMPARE(dialogs_->suggestedNames(), QStringList{cleaned[1] + "-ped-rec-GNRE.xml"});
        // A message without elements is expected as a self-closing root, not as a start and end
        // tag with nothing between them.
        const QByteArray root =
            elements.isEmpty()
                ? QByteArray("<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>")
                : "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\">" + elements + "</TConsLote_GNRE>";
        // The file is compared byte for byte: the declaration, one LF, the root on a single line
        // and a final LF.
        QCOMPARE(ReadFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "\n");
        QCOMPARE(LogTexts(*window_).last(), kLog.saved(path));
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(window_->preview()->shownPath(), path);

        // The clear button fills the five rows with "0". Without this step the grid would still
        // hold the cleaned values, and the check after reopening would pass even if the file
        // filled nothing. It also shows that rows whose element is absent are emptied.
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        open(path);
        QCOMPARE(LogTexts(*window_).last(), kLog.loaded);
        QCOMPARE(queryRows(), cleaned);
        QCOMPARE(window_->preview()->shownPath(), path);
    }

    // Nothing is composed here, so the proposed name comes from the row as it stands: " 21-00 "
    // keeps its blanks and its hyphen, and an empty row gives a name that starts with the hyphen.
    void theProposedNameIsTheReceiptRowAsTyped() {
        for (const QString& typed : {QString("2100257819"), QString(), QString(" 21-00 ")}) {
            grid("ValueListEditor76")->setValue("numeroRecibo", typed);
            QVERIFY(Click(*window_, "ButtonSalvar"));  // cancelled
            // The list grows by one with each click in this test, so only its last entry belongs
            // to the current value.
            QCOMPARE(dialogs_->suggestedNames().last(), typed + "-ped-rec-GNRE.xml");
        }
        // Three cancelled saves leave no log line and do not switch to page 0, as a completed save
        // would.
        QVERIFY(LogTexts(*window_).isEmpty());
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
    }

    void aSaveOntoAFullDiskKeepsTheEarlierQuery() {
        // Composing first gives the window a query to save; the shared helper drives the rest.
        QVERIFY(Click(*window_, "ButtonNovo"));
        CheckSaveOntoAFullDiskKeepsTheOriginal(*window_, *dialogs_, "consulta.xml");
    }

    // Two sources meet in one save: the content is the message held since ButtonNovo, while the
    // proposed name is read from the live row. So the file keeps receipt 2100257819 although it is
    // offered as "999-ped-rec-GNRE.xml".
    void editsAfterComposeDoNotReachTheSavedFile() {
        QVERIFY(Click(*window_, "ButtonNovo"));
        setQueryRows({"1", "999", "S", "S", "S"});
        const QByteArray saved = ReadFile(saveAs("consulta.xml"));
        QCOMPARE(dialogs_->suggestedNames(), QStringList{"999-ped-rec-GNRE.xml"});
        QVERIFY2(saved.contains("<ambiente>2</ambiente><numeroRecibo>2100257819</numeroRecibo>"
                                "<incluirPDFGuias>N</incluirPDFGuias>"),
                 saved.constData());
        QVERIFY(!saved.contains("999"));
        // Saving does not write the held message back into the grid; the later edits stay visible.
        QCOMPARE(queryRows(), QStringList({"1", "999", "S", "S", "S"}));
    }

    // Clearing sets each row to "0" and not to an empty string, so ButtonNovo has five values to
    // write and leaves no element out, not even the flags, where "0" is neither S nor N.
    void clearFieldsThenComposeWritesZeroes() {
        QVERIFY(Click(*window_, "ButtonLimparCampos"));
        QCOMPARE(queryRows(), QStringList(5, "0"));
        QVERIFY(Click(*window_, "ButtonNovo"));
        // The expected text runs on into the root's end tag, so nothing may follow
        // incluirNoticias.
        QVERIFY(
            ReadFile(saveAs("zeros.xml"))
                .contains(
                    "<ambiente>0</ambiente><numeroRecibo>0</numeroRecibo><incluirPDFGuias>0</incluirPDFGuias>"
                    "<incluirArquivoPagamento>0</incluirArquivoPagamento><incluirNoticias>0</incluirNoticias>"
                    "</TConsLote_GNRE>"));
    }

    void queryFilesOpenIntoTheGrid_data() {
        // A skip in the data function skips the whole test, so no row tries to read a sample when
        // the shared folder is absent.
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("rows");
        // The file holds only ambiente and the receipt. The flag rows, which start as "N", "N" and
        // "", must all come out empty, so an absent element clears its row and the old value does
        // not stay.
        QTest::newRow("minimal query of another client")
            << SharedFile("samples/peer_req_TConsLote_GNRE_minimal_unimake.xml")
            << QStringList({"2", "2100250239", "", "", ""});
        QTest::newRow("query asking for the PDF")
            << SharedFile("samples/constructed_req_TConsLote_GNRE_incluirPDFGuias_S_v205.xml")
            << QStringList({"1", "2105123456", "S", "", ""});
        QTest::newRow("a 14-digit receipt with every option")
            << SharedFile("samples/constructed_req_TConsLote_GNRE_recibo14_todas_opcoes_v213only.xml")
            << QStringList({"2", "25000123456789", "N", "S", "S"});
    }
    void queryFilesOpenIntoTheGrid() {
        QFETCH(QString, path);
        QFETCH(QStringList, rows);
        // The window is fresh, so the log must hold exactly one line, and opening a query moves
        // from page 1 to page 0, where the preview's path is checked.
        open(path);
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(queryRows(), rows);
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(window_->preview()->shownPath(), path);
    }

    // The row starts with 2100257819 and must be emptied because the file has no numeroRecibo. The
    // proposed name follows the empty row, and the saved copy equals the opened bytes, final LF
    // included.
    void aQueryWithoutReceiptEmptiesTheRowAndIsSavedAsOpened() {
        const QByteArray query =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>1</ambiente>"
            "<incluirPDFGuias>S</incluirPDFGuias></TConsLote_GNRE>\n";
        open(writeFile("sem_recibo.xml", query));
        QCOMPARE(queryRows(), QStringList({"1", "", "S", "", ""}));
        QCOMPARE(ReadFile(saveAs("copia.xml")), query);
        QCOMPARE(dialogs_->suggestedNames(), QStringList{"-ped-rec-GNRE.xml"});
    }

    void aResultFileIsNoQuery() {
        // These values differ from the start values and from those in the result file, which has
        // ambiente 2 and receipt 2100257819. If the refused file wrote into the grid, it would
        // show.
        setQueryRows({"1", "123", "S", "S", "S"});
        open(writeFile("resultado.xml", AsTheLibraryWritesIt(kEveryFieldResult)));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loadFailed});
        QCOMPARE(queryRows(), QStringList({"1", "123", "S", "S", "S"}));
        // A refused file leaves no message held and no path in the preview, yet the window still
        // switches to page 0.
        QVERIFY(!window_->currentMessage().has_value());
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QVERIFY(window_->preview()->shownPath().isEmpty());
    }

    void aResultWithOneGuideShowsItInEveryGrid() {
        const QString path = openResult("resultado.xml", kEveryFieldResult);
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(window_->preview()->shownPath(), path);
        QVERIFY(window_->currentResponse().has_value());
        // Most rows show the element text as it is, blanks around C01 included. The code of an
        // extra field is the exception: "0007" in the item is shown as "7", because it is read as
        // a number.
        const QMap<QString, QStringList> shown = resultRows();
        for (const auto& [name, keys] : kResultGrids) {
            QCOMPARE(shown[name], kEveryFieldShown[name]);
        }
        // The query tab is not touched.
        QCOMPARE(queryRows(), QStringList({"2", "2100257819", "N", "N", ""}));
    }

    void aResultWithThreeGuidesShowsTheLast() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        const QString sample =
            "samples/constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml";
        openResult("resultado403.xml", ReadFile(SharedFile(sample)));
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        // The expectation starts with every row empty, and only what the third guide holds is
        // filled in. Anything left over from the first two guides therefore fails the comparison.
        QMap<QString, QStringList> expected;
        for (const auto& [name, keys] : kResultGrids) {
            expected[name] = QStringList(keys.size(), QString());
        }
        expected["ValueListEditor1"] = QStringList({"1", "2105123456"});
        expected["ValueListEditor7"] = QStringList({"403", "Processado com pendência"});
        // The numbers are positions in the key list of this grid: 0 is Versao, 1 SituacaoGuia, 32
        // UfFavorecida and 33 TipoGnre.
        expected["ValueListEditor2"][0] = "2.00";
        expected["ValueListEditor2"][1] = "2";
        expected["ValueListEditor2"][32] = "PR";
        expected["ValueListEditor2"][33] = "0";
        expected["ValueListEditor8"] = QStringList({"", "12345678909", ""});
        expected["ValueListEditor9"] = QStringList({"100048", "", "", "2021-06-30", "", "", ""});
        expected["ValueListEditor15"] = QStringList{"10"};
        expected["ValueListEditor11"] = QStringList{"21"};
        // The first guide's extra field and destinatario are overwritten by the third's absent ones.
        QCOMPARE(resultRows(), expected);
    }

    void theExtraFieldGridsShowTheFirstEntryOfTheGuide() {
        // Two choices are tested together. The second guide replaces the first, so code 1 is gone,
        // and within the second guide the first campoExtra wins, so 21 is shown and 22 is not. The
        // item's own extra field goes to ValueListEditor14.
        const QByteArray twoGuides =
            "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><resultado>"
            "<guia><c39_camposExtras><campoExtra><codigo>1</codigo><valor>primeira guia</valor></campoExtra>"
            "</c39_camposExtras></guia>"
            "<guia><c39_camposExtras><campoExtra><codigo>21</codigo><valor>segunda, 1o</valor></campoExtra>"
            "<campoExtra><codigo>22</codigo><valor>segunda, 2o</valor></campoExtra></c39_camposExtras>"
            "<itensGNRE><item><camposExtras><campoExtra><codigo>23</codigo><tipo>T</tipo></campoExtra>"
            "</camposExtras></item></itensGNRE></guia>"
            "</resultado></TResultLote_GNRE>";
        openResult("duas.xml", twoGuides);
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        // The chosen entry has no tipo, which leaves that row empty; the tipo of another entry is
        // not borrowed.
        QCOMPARE(resultRows()["ValueListEditor5"], QStringList({"21", "", "segunda, 1o"}));
        QCOMPARE(resultRows()["ValueListEditor14"], QStringList({"23", "T", ""}));
    }

    // Each answer here lacks a guia element, so only the two batch grids change. That differs from
    // a guide with missing fields, which empties their rows.
    void aResultWithoutGuidesKeepsTheGuideGrids_data() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("batchRows");  // Ambiente, NumeroRecibo, Codigo, Descricao
        QTest::newRow("still processing, no resultado")
            << ReadFile(SharedFile("samples/constructed_resp_TResultLote_GNRE_401_em_processamento.xml"))
            << QStringList({"1", "2105123456", "401", "Lote em Processamento"});
        // openResult() cuts the result out of the envelope before writing the file, so the window
        // gets the payload alone.
        QTest::newRow("refused by the portal, in its envelope")
            << ReadFile(SharedFile("samples/"
                                   "real_resp_soap12_GnreResultadoLote_TResultLote_GNRE_303_versaoDados_2022_"
                                   "nfephp-pr60.xml"))
            << QStringList({"1", "**********", "303", "Versão dos Dados não suportada"});
        // Element names are case-sensitive, so "Guia" does not count as a guide. The receipt and
        // the status are absent too, and their rows are emptied although the guide grids keep
        // their values.
        QTest::newRow("resultado holding no guia")
            << QByteArray(
                   "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2</ambiente>"
                   "<resultado><observacao/><Guia/></resultado></TResultLote_GNRE>")
            << QStringList({"2", "", "", ""});
    }
    void aResultWithoutGuidesKeepsTheGuideGrids() {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, batchRows);
        // The full result is opened first so that every grid holds a recognisable value; on a
        // fresh window, kept rows and emptied rows would look the same.
        openResult("primeiro.xml", kEveryFieldResult);
        const QString path = openResult("segundo.xml", answer);
        QCOMPARE(LogTexts(*window_), QStringList({kLog.loaded, kLog.loaded}));
        QCOMPARE(window_->preview()->shownPath(), path);
        // Start from everything the first result showed and replace only the batch grids: entries
        // 0 and 1 of batchRows go to ValueListEditor1, entries 2 and 3 to ValueListEditor7.
        QMap<QString, QStringList> expected = kEveryFieldShown;
        expected["ValueListEditor1"] = batchRows.mid(0, 2);
        expected["ValueListEditor7"] = batchRows.mid(2, 2);
        QCOMPARE(resultRows(), expected);
    }

    // The second file does hold a guide, but one without c03_idContribuinteEmitente. Both rows
    // must lose the values of the first result, which are checked beforehand so that the emptiness
    // proves something.
    void aGuideWithoutC03EmptiesItsRows() {
        openResult("primeiro.xml", kEveryFieldResult);
        QCOMPARE(resultRows()["ValueListEditor6"], QStringList({"c03-cnpj", "c03-cpf"}));
        openResult("sem_c03.xml",
                   "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><resultado><guia>"
                   "<situacaoGuia>0</situacaoGuia></guia></resultado></TResultLote_GNRE>");
        QCOMPARE(LogTexts(*window_).last(), kLog.loaded);
        QCOMPARE(resultRows()["ValueListEditor6"], QStringList({"", ""}));
    }

    void filesThatAreNoResultChangeNoGrid_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Well-formed and in the right namespace, but with the wrong root element.
        QTest::newRow("a query") << QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><ambiente>2"
            "</ambiente><numeroRecibo>2100257819</numeroRecibo></TConsLote_GNRE>");
        // The right root name without the namespace is not enough. The text would be a usable
        // result otherwise, so the namespace alone decides.
        QTest::newRow("a result outside the GNRE namespace") << QByteArray(
            "<TResultLote_GNRE><ambiente>1</ambiente><resultado><guia><situacaoGuia>9</situacaoGuia>"
            "</guia></resultado></TResultLote_GNRE>");
        // Cutting 40 bytes removes the root's end tag (23), the line end (2), "</resultado>" (12)
        // and the last 3 bytes of "</guia>". The file then ends in "</gu" and is not well-formed
        // XML.
        QTest::newRow("a broken result") << AsTheLibraryWritesIt(kEveryFieldResult).chopped(40);
    }
    void filesThatAreNoResultChangeNoGrid() {
        QFETCH(QByteArray, bytes);
        const QString first = openResult("primeiro.xml", kEveryFieldResult);
        // Opening the first result has already selected page 0. Moving to the result tab shows
        // that a failed open also switches back to page 0.
        window_->pageControl()->setCurrentIndex(2);
        // The bytes are written as given, because openResult() would add the namespace that one of
        // the rows must lack.
        open(writeFile("outro.xml", bytes), "ButtonAbrirRetorno");
        QCOMPARE(LogTexts(*window_), QStringList({kLog.loaded, kLog.loadFailed}));
        QCOMPARE(resultRows(), kEveryFieldShown);
        // The response of the first result is still held after the failure, just as the grids and
        // the preview still show it.
        QCOMPARE(window_->currentResponse()->readText("numeroRecibo"), QString("2100257819"));
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
        QCOMPARE(window_->preview()->shownPath(), first);
    }

    // The grids are filled in sequence, not as one step. The empty codigo cannot be read as a
    // number, so rows filled before it show the new guide and rows after it keep the old one.
    // Anyone changing the fill order changes which rows these are.
    void aBadExtraFieldCodeStopsTheFillWhereItStands() {
        const QString first = openResult("primeiro.xml", kEveryFieldResult);
        openResult(
            "codigo_vazio.xml",
            "<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><numeroRecibo>2200000001</numeroRecibo>"
            "<resultado><guia><situacaoGuia>novo</situacaoGuia>"
            "<c05_referencia><periodo>novo</periodo></c05_referencia>"
            "<c39_camposExtras><campoExtra><codigo></codigo><tipo>T</tipo></campoExtra></c39_camposExtras>"
            "<ufFavorecida>SP</ufFavorecida></guia></resultado></TResultLote_GNRE>");
        QCOMPARE(LogTexts(*window_), QStringList({kLog.loaded, kLog.loadFailed}));
        const QMap<QString, QStringList> shown = resultRows();
        // The batch grid comes before the guide, so it is already new: the receipt is 2200000001,
        // and ambiente, absent from this file, is empty.
        QCOMPARE(shown["ValueListEditor1"], QStringList({"", "2200000001"}));
        QCOMPARE(shown["ValueListEditor2"][1], QString("novo"));  // before the extra field
        QCOMPARE(shown["ValueListEditor2"][2], QString());        // C01, absent now
        QCOMPARE(shown["ValueListEditor4"], QStringList({"novo", "", "", ""}));
        QCOMPARE(shown["ValueListEditor5"], kEveryFieldShown["ValueListEditor5"]);  // the failing read
        // The new file says SP, but this row is filled after the extra field, so it still has the
        // first result's value, although rows 1 and 2 of the same grid are new.
        QCOMPARE(shown["ValueListEditor2"][32], QString("g-uf"));                   // after it, kept
        QCOMPARE(shown["ValueListEditor9"], kEveryFieldShown["ValueListEditor9"]);
        // The response is replaced before the grids are filled, while the preview follows only
        // after a complete fill. After this failure the window therefore holds the second result
        // and previews the first.
        QCOMPARE(window_->currentResponse()->readText("numeroRecibo"), QString("2200000001"));
        QCOMPARE(window_->preview()->shownPath(), first);
    }

    // A result of megabytes loads on a worker; the grids then show its last guide, as with any result.
    void aLargeResultLoadsInTheBackgroundAndShowsItsLastGuide() {
        const QByteArray bytes = testing::ResultWithGuides(1000);
        // Below this size the file would not be loaded in the background and the checks on
        // isLoading() would mean nothing, so the generated result is measured first.
        QVERIFY(bytes.size() >= editor::EditorWindow::kBackgroundLoadSize);
        const QString path = writeFile("resultado-grande.xml", bytes);
        open(path, "ButtonAbrirRetorno");
        // The click returns while the worker is still busy. The grids are still empty at this
        // point, because they are filled only when the load is done.
        QVERIFY(window_->isLoading());
        QCOMPARE(grid("ValueListEditor2")->value("C42_identificadorGuia"), QString());

        // The wait keeps the event loop running, which the window needs to take over the loaded
        // result. It ends as soon as loading is done and fails after 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->isLoading(), 30000);
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QCOMPARE(grid("ValueListEditor1")->value("NumeroRecibo"), QString("2100257819"));
        // The generated guides are told apart by their number, so 1000 in three different grids
        // shows that all of them were filled from the last guide.
        QCOMPARE(grid("ValueListEditor2")->value("C42_identificadorGuia"), QString("1000"));
        QCOMPARE(grid("ValueListEditor5")->value("Valor"), QString("NF 1000"));
        QCOMPARE(grid("ValueListEditor9")->value("NumeroControle"), QString("1000"));
        // Every guide is listed beside the grids once the load is done, the last one selected.
        auto* guides = Named<QTableView>(*window_, "GridGuiasResultado");
        QCOMPARE(guides->model()->rowCount(), 1000);
        // Rows count from 0, so 999 is the last of the 1000 guides.
        QCOMPARE(guides->currentIndex().row(), 999);
        QCOMPARE(guides->model()->index(0, 6).data().toString(), QString("1"));
        QCOMPARE(window_->preview()->shownPath(), path);
        // The preview shows the XML with two blanks per level: resultado is indented by two and
        // guia by four.
        QVERIFY(window_->preview()->toPlainText().contains("  <resultado>\n    <guia versao=\"2.00\">\n"));
    }

    // The button of the result tab clears the query rows as well and goes back to page 1. It
    // changes only what is shown: the opened response stays held, and no line is added to the log.
    void clearFieldsOnTheResultTabZeroesBothTabs() {
        openResult("resultado.xml", kEveryFieldResult);
        window_->pageControl()->setCurrentIndex(2);
        QVERIFY(Click(*window_, "ButtonLimparCamposRetorno"));
        QCOMPARE(window_->pageControl()->currentIndex(), 1);
        QCOMPARE(queryRows(), QStringList(5, "0"));
        const QMap<QString, QStringList> shown = resultRows();
        for (const auto& [name, keys] : kResultGrids) {
            QCOMPARE(shown[name], QStringList(keys.size(), "0"));
        }
        QCOMPARE(LogTexts(*window_), QStringList{kLog.loaded});
        QVERIFY(window_->currentResponse().has_value());
    }

    void validarChecksTheMessageOfEitherTab() {
        // The schemas are set up in a subfolder of dir_; without the shared material the test is
        // skipped before anything is clicked.
        if (!UseSharedSchemas(SharedFile(""), dir_.filePath("esquemas"))) {
            QSKIP("no GNRE schemas in ../shared/gnre");
        }
        QVERIFY(Click(*window_, "ButtonNovo"));
        QVERIFY(Click(*window_, "ButtonValidar"));
        const QString composed = LogTexts(*window_).last();
        // Only the start of the line and the message's name and version are checked; the schema
        // named after them and the outcome are left open. The text also tells an unsaved message
        // apart from a file.
        QVERIFY2(composed.startsWith(" - Validar mensagem gerada (ainda não salva): ") &&
                     composed.contains("(TConsLote_GNRE 1.00, esquema "),
                 qPrintable(composed));

        const QString answer = SharedFile(
            "samples/constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml");
        // The answer has to be in place before the click, because the click opens the dialog.
        dialogs_->answerOpen(answer);
        QVERIFY(Click(*window_, "ButtonAbrirRetorno"));
        QVERIFY(Click(*window_, "ButtonValidarRetorno"));
        QCOMPARE(
            LogTexts(*window_).last(),
            " - Validar arquivo " + answer +
                ": sem problemas (TResultLote_GNRE 2.00, esquema lote_gnre_result_v2.00.xsd, pacote 2.05)");
        QCOMPARE(window_->pageControl()->currentIndex(), 0);
    }

    void salvarPdfDasGuiasWritesOnePdfPerPayableGuideOfTheOpenResult() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        // With no result open, the button must only log a hint. No folder answer has been scripted
        // at this point.
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));
        QCOMPARE(LogTexts(*window_).last(),
                 QString(" - Abra um resultado (TResultLote_GNRE) antes de salvar os PDFs das guias."));
        open(SharedFile(
                 "samples/constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml"),
             "ButtonAbrirRetorno");
        const QString folder = dir_.filePath("guias");
        // The folder does not exist beforehand, so its absence after the cancelled dialog shows
        // that nothing was created. The accepted run below has to create it.
        dialogs_->answerFolder(std::nullopt);  // cancelled: nothing written
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));
        QVERIFY(!QDir(folder).exists());

        // Remembering the length of the log lets the comparison below look only at the lines of
        // the second click.
        const int logged = LogTexts(*window_).size();
        dialogs_->answerFolder(folder);
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));

        QCOMPARE(
            LogTexts(*window_).mid(logged),
            QStringList({" - PDF gravado: " + folder + "/guia-1.pdf (guia 1 (MG, receita 100099))",
                         " - guia 2: sem código de barras de 44 dígitos (situação da guia 1); sem PDF",
                         " - guia 3: sem código de barras de 44 dígitos (situação da guia 2); sem PDF"}));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"guia-1.pdf"}));
        // The checks on the log and the folder have already run. Only the reading of the PDF's
        // text depends on this program, so only that part is skipped.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
            QSKIP("pdftotext (poppler-utils) not installed: the PDF's text is not read");
        }
        QProcess pdftotext;
        // The "-" makes pdftotext write the text to standard output instead of a file beside the
        // PDF.
        pdftotext.start("pdftotext", {folder + "/guia-1.pdf", "-"});
        QVERIFY(pdftotext.waitForFinished(30000));
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The 48 digits are formatted by the library's own function, so the test looks for the
        // grouped form and need not repeat the grouping rule.
        QVERIFY2(text.contains(QString::fromStdString(
                     guide_pdf::formatTypeableLine("858800000128345609021315012021061515202100010000"))),
                 qPrintable(text));
        QVERIFY2(text.contains("MG"), qPrintable(text));
    }

    void salvarPdfDasGuiasKeepsThePortalsPdfGuiasAsTheyCame() {
        KESTREL_QSKIP_WITHOUT_SHARED_GNRE();
        const QString sample = SharedFile(
            "samples/"
            "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml");
        open(sample, "ButtonAbrirRetorno");
        const QString folder = dir_.filePath("guias402");
        dialogs_->answerFolder(folder);
        QVERIFY(Click(*window_, "ButtonSalvarPdfGuias"));

        // Only this line is required; the log may hold others for the same click, such as the one
        // for opening the file.
        QVERIFY(
            LogTexts(*window_).contains(" - PDF gravado: " + folder + "/pdfGuias.pdf (pdfGuias do portal)"));
        QFile saved(folder + "/pdfGuias.pdf");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The expected bytes are read straight from the sample by the result reader, without the
        // window. Comparing all of them shows that the portal's PDF was stored as it came and not
        // drawn again.
        const auto expected = result_print::readResultGuides(ReadFile(sample).toStdString()).portalPdfs.at(0);
        QCOMPARE(saved.readAll(), QByteArray::fromStdString(expected));
    }

private:
    // Created once with the test object and removed with it, so all tests of a run share the
    // folder. Names such as "primeiro.xml" are used by several tests, each of which writes its own
    // file first.
    QTemporaryDir dir_;
    std::unique_ptr<TesseraWindow> window_;
    std::shared_ptr<ScriptedFileDialogs> dialogs_;
};

}  // namespace kestrel::tessera

// The macro supplies main() with the application object that widgets need. The .moc file included
// after it is required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(kestrel::tessera::TesseraWindowTest)
#include "tessera_window_test.moc"
