/*
 * Builds the window that composes batch queries and shows batch results, and ties its grids to the
 * XML messages. The constructor creates the grids; afterwards the overrides hand the base class
 * closures that copy a message into them. For a result, the closure from `responseFill` also
 * prepares the view of its guides and news, `responseBound` passes that view to the side tabs, and
 * a guide picked there comes back through `showGuide`, which refills the guide grids. `prepared_`
 * and `composeNotes_` carry data from one of these steps to the next, so their order matters.
 */
#include "gui/tessera_window.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <utility>

#include "gui/file_dialogs.h"
#include "gui/key_value_grid.h"
#include "gui/page_control.h"
#include "gui/read_only_table.h"
#include "gui/result_guides_tab.h"
#include "gui/stacked_tab.h"
#include "print/guide_pdf_export.h"
#include "query/lote_gnre_consulta_v100.h"
#include "query/query_fields.h"
#include "result/lote_gnre_result_v200.h"
#include "result/result_fields.h"
#include "result/result_guides.h"
#include "xml/xml_error.h"

namespace kestrel::tessera {

using editor::KeyValueGrid;
using editor::NewPageControl;
using editor::StackedTab;

namespace {

constexpr int kDesignWidth = 1118;
constexpr int kDesignHeight = 640;

// Filled by position, so the order must follow the members of `EditorTexts`. The last two are the
// root element names of the query and of the result.
const editor::EditorTexts kTexts{
    QStringLiteral("Demo de Consulta de Processamento de LOte de GNRE"),
    QStringLiteral("Mensagem de Consulta processamento de Lote de GNRE (consLote_GNRE)"),
    QStringLiteral("Retorno da Mensagem de Consulta processamento de Lote de GNRE (resultLote_GNRE)"),
    QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"),
    QStringLiteral("TConsLote_GNRE"),
    QStringLiteral("TResultLote_GNRE"),
};

// A grid whose rows are `keys`, all empty.
KeyValueGrid* EmptyGrid(const QString& objectName, const QStringList& keys) {
    return new KeyValueGrid(objectName, KeyValueGrid::emptyRows(keys));
}

// Makes a short grid exactly as tall as its title row and data rows.
KeyValueGrid* FittedToRows(KeyValueGrid* grid) {
    // The frame is counted twice, for the top and bottom edges. With a 24 px title row, a 1 px
    // frame and two 30 px rows the height is 24 + 2 + 60 = 86. The height is then fixed, so the
    // rows must already exist; one added later would not be counted.
    int height = grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth();
    for (int row = 0; row < grid->rowCount(); ++row) {
        height += grid->rowHeight(row);
    }
    grid->setFixedHeight(height);
    return grid;
}

}  // namespace

// The grid pointers are null until both build methods have run, and the fill and compose overrides
// pass them on unchecked, so nothing may be filled or composed before this constructor ends.
TesseraWindow::TesseraWindow(QWidget* parent) : EditorWindow(kTexts, parent) {
    resize(kDesignWidth, kDesignHeight);
    buildQueryTab();
    buildResultTab();
}

void TesseraWindow::buildQueryTab() {
    query_ = new KeyValueGrid(QStringLiteral("ValueListEditor76"), QueryGridDefaults());
    requestArea()->addWidget(query_, 1);
}

void TesseraWindow::buildResultTab() {
    batch_ = EmptyGrid(QStringLiteral("ValueListEditor1"), kBatchRowKeys);
    // Added without a stretch factor and fixed in height, so the splitter added below with stretch
    // 1 takes the rest of the response area.
    responseArea()->addWidget(FittedToRows(batch_));

    situacaoProcess_ = EmptyGrid(QStringLiteral("ValueListEditor7"), kSituacaoProcessRowKeys);
    QTabWidget* pages = NewPageControl(QStringLiteral("PageControl1"), this);
    pages->addTab(situacaoProcess_, QStringLiteral("SituacaoProcess"));
    pages->addTab(buildGuiaTab(pages), QStringLiteral("Resultado[x]"));
    pages->setCurrentIndex(0);
    // The guides of the result and its news sit beside the grids, which hold one guide.
    auto* beside = new QSplitter(Qt::Horizontal, this);
    beside->setObjectName(QStringLiteral("SplitterResultado"));
    beside->addWidget(pages);
    beside->addWidget(buildGuidesAndNewsTabs());
    responseArea()->addWidget(beside, 1);
    connect(addResponseButton(QStringLiteral("Salvar PDF das guias"), QStringLiteral("ButtonSalvarPdfGuias")),
            &QPushButton::clicked, this, &TesseraWindow::saveGuidePdfs);
}

QTabWidget* TesseraWindow::buildGuidesAndNewsTabs() {
    QTabWidget* pages = NewPageControl(QStringLiteral("PageControlResultado"), this);
    guides_ = new ResultGuidesTab(pages);
    news_ =
        editor::NewReadOnlyTable(QStringLiteral("GridNoticias"), {"Publicação", "Título", "Texto"}, pages);
    pages->addTab(guides_, QStringLiteral("Guias do resultado"));
    pages->addTab(news_, QStringLiteral("Notícias"));
    // This closes the loop between the two sides of the splitter: choosing a guide on the right
    // rewrites the guide grids on the left.
    connect(guides_, &ResultGuidesTab::guideSelected, this, &TesseraWindow::showGuide);
    connect(guides_, &ResultGuidesTab::logLine, this, &TesseraWindow::appendLog);
    return pages;
}

// Defined here so that the header can do with a forward declaration of `ResultGuidesView`; a
// `shared_ptr` member accepts an incomplete type. `root` serves only to recognise the document by
// address and is not dereferenced.
struct TesseraWindow::PreparedView {
    xmlNodePtr root = nullptr;
    ResultGuidesView view;
};

void TesseraWindow::responseBound() {
    const TXMLTResultLote_GNRE result(*currentResponse());
    // Made by the fill, unless it failed part way or filled another file.
    ResultGuidesView view =
        prepared_ && prepared_->root == result.element() ? std::move(prepared_->view) : ViewOfResult(result);
    // The view may just have been moved out, so it must not be used a second time. The next
    // `responseFill` makes a new one.
    prepared_.reset();
    QList<QStringList> lines;
    for (const NewsItem& item : view.news) {
        lines.append({item.publicacao, item.titulo, item.texto});
    }
    editor::SetTableLines(news_, std::move(lines));
    // After an open the grids hold the last guide, so that is the one selected.
    const int last = int(view.guides.size()) - 1;
    // The news lines and `last` are taken from the view before it is moved away here. Three guides
    // give `last` = 2; a result without guides gives -1.
    guides_->showResult(result, std::move(view), last);
}

void TesseraWindow::showGuide(int index) {
    if (!currentResponse()) {
        return;
    }
    const TXMLResultado resultado = TXMLTResultLote_GNRE(*currentResponse()).resultado();
    // `index` comes from a signal or another caller, so it is checked against the result open now;
    // `item` is reached only with 0 to count - 1.
    if (index < 0 || index >= resultado.count()) {
        return;
    }
    ResultGrids grids = resultGrids(editor::GridRows::Themselves());
    try {
        // Writes straight into the visible grids. A field that throws stops the fill there, which
        // is why the message sends the user to the guides tab for the full data.
        FillGuideGrids(grids, resultado.item(index));
    } catch (const xml::XmlError&) {
        appendLog(QStringLiteral(
                      " - A guia %1 não coube inteira nas grades: um campoExtra dela tem código vazio ou que "
                      "não é número inteiro. A aba \"Guias do resultado\" mostra todos os seus campos.")
                      .arg(index + 1));
    }
}

void TesseraWindow::saveGuidePdfs() {
    if (!currentResponse()) {
        appendLog(
            QStringLiteral(" - Abra um resultado (TResultLote_GNRE) antes de salvar os PDFs das guias."));
        return;
    }
    const auto folder = fileDialogs().askFolder(this, QStringLiteral("Pasta para os PDFs das guias"));
    // No folder chosen means the user gave up, so nothing is written or logged.
    if (!folder) {
        return;
    }
    // Exports the document held in memory, serialized again, rather than reading a file from disk.
    // The lines come back without the log's " - " prefix, which is added here.
    for (const QString& line : SaveGuidePdfs(currentResponse()->document().toBytes(), *folder)) {
        appendLog(QStringLiteral(" - ") + line);
    }
}

QWidget* TesseraWindow::buildGuiaTab(QWidget* parent) {
    guia_ = EmptyGrid(QStringLiteral("ValueListEditor2"), kGuiaRowKeys);
    c03Emitente_ = EmptyGrid(QStringLiteral("ValueListEditor6"), kCnpjCpfRowKeys);
    c35Destinatario_ = EmptyGrid(QStringLiteral("ValueListEditor3"), kCnpjCpfRowKeys);
    c05Referencia_ = EmptyGrid(QStringLiteral("ValueListEditor4"), kReferenciaRowKeys);
    c39CampoExtra_ = EmptyGrid(QStringLiteral("ValueListEditor5"), kCampoExtraRowKeys);
    emitenteIdentificacao_ = EmptyGrid(QStringLiteral("ValueListEditor8"), kIdentificacaoRowKeys);

    QTabWidget* pages = NewPageControl(QStringLiteral("PageControl2"), parent);
    pages->addTab(c03Emitente_, QStringLiteral("C03_idContribuinteEmitente"));
    pages->addTab(c35Destinatario_, QStringLiteral("C35_idContribuinteDestinatario"));
    pages->addTab(c05Referencia_, QStringLiteral("C05_referenciava"));
    pages->addTab(c39CampoExtra_, QStringLiteral("C39_camposExtras"));
    pages->addTab(emitenteIdentificacao_, QStringLiteral("ContribuinteEmitente.Identificacao"));
    // `addTab` returns the index of the new page, 5 after the five pages above, so the item page
    // is the one shown first.
    pages->setCurrentIndex(pages->addTab(buildItemTab(pages), QStringLiteral("ItensGNRE.Item")));
    return StackedTab(guia_, 1, pages, 1, parent);
}

QWidget* TesseraWindow::buildItemTab(QWidget* parent) {
    item_ = EmptyGrid(QStringLiteral("ValueListEditor9"), kItemRowKeys);
    documentoOrigem_ = EmptyGrid(QStringLiteral("ValueListEditor15"), kTipoRowKeys);
    referencia_ = EmptyGrid(QStringLiteral("ValueListEditor10"), kReferenciaRowKeys);
    valor_ = EmptyGrid(QStringLiteral("ValueListEditor11"), kTipoRowKeys);
    campoExtra_ = EmptyGrid(QStringLiteral("ValueListEditor14"), kCampoExtraRowKeys);

    QTabWidget* pages = NewPageControl(QStringLiteral("PageControl3"), parent);
    pages->addTab(documentoOrigem_, QStringLiteral("DocumentoOrigem"));
    pages->addTab(referencia_, QStringLiteral("Referencia"));
    pages->addTab(valor_, QStringLiteral("Valor"));
    pages->addTab(buildDestinatarioTab(pages), QStringLiteral("ContribuinteDestinatario"));
    pages->addTab(campoExtra_, QStringLiteral("CamposExtras.CampoExtra"));
    pages->setCurrentIndex(0);
    return StackedTab(FittedToRows(item_), 0, pages, 1, parent);
}

QWidget* TesseraWindow::buildDestinatarioTab(QWidget* parent) {
    destinatario_ = EmptyGrid(QStringLiteral("ValueListEditor13"), kDestinatarioRowKeys);
    destinatarioIdentificacao_ = EmptyGrid(QStringLiteral("ValueListEditor12"), kIdentificacaoRowKeys);
    QTabWidget* pages = NewPageControl(QStringLiteral("PageControl4"), parent);
    pages->addTab(destinatarioIdentificacao_, QStringLiteral("Identificacao"));
    return StackedTab(FittedToRows(destinatario_), 0, pages, 1, parent);
}

// Wraps the grids with whatever `rows` supplies: the grids themselves in `showGuide`, or the
// targets the base class chose for a fill. The list is positional and must follow the members of
// `ResultGrids`. Two swapped entries would still compile, and would, for example, show the item's
// reference period in the C05 grid.
ResultGrids TesseraWindow::resultGrids(const editor::GridRows& rows) const {
    return ResultGrids{rows(batch_),
                       rows(situacaoProcess_),
                       rows(guia_),
                       rows(c03Emitente_),
                       rows(c35Destinatario_),
                       rows(c05Referencia_),
                       rows(c39CampoExtra_),
                       rows(emitenteIdentificacao_),
                       rows(item_),
                       rows(documentoOrigem_),
                       rows(referencia_),
                       rows(valor_),
                       rows(destinatario_),
                       rows(destinatarioIdentificacao_),
                       rows(campoExtra_)};
}

xml::XmlNode TesseraWindow::newMessage() {
    return NewQueryDocument();
}

void TesseraWindow::writeMessageFields(xml::XmlNode& message) {
    TXMLTConsLote_GNRE query(message);
    // Emptied first so that notes from an earlier composition are not logged with this one.
    // `ComposeQuery` also leaves the cleaned values in the grid, so the user sees what was
    // written.
    composeNotes_.clear();
    for (const QString& note : ComposeQuery(*query_, query)) {
        composeNotes_.append(QStringLiteral(" - ") + note);
    }
}

editor::GridFill TesseraWindow::requestFill(const editor::GridRows& rows) {
    // Captures a reference to the rows, not a copy, so they must outlive the returned closure.
    return [&query = rows(query_)](const xml::XmlNode& message) {
        FillQueryGrid(query, TXMLTConsLote_GNRE(message));
    };
}

editor::GridFill TesseraWindow::responseFill(const editor::GridRows& rows) {
    prepared_ = std::make_shared<PreparedView>();
    // The closure shares ownership of the prepared view, so it can still write there after
    // `prepared_` has been reset or replaced. It is `mutable` because `FillResultGrids` takes the
    // grids by non-const reference.
    return [grids = resultGrids(rows), prepared = prepared_](const xml::XmlNode& response) mutable {
        const TXMLTResultLote_GNRE result(response);
        FillResultGrids(grids, result);
        prepared->view = ViewOfResult(result);
        // Set last on purpose: if the fill or `ViewOfResult` throws, `root` stays null, and
        // `responseBound` does not take a half-made view for a finished one.
        prepared->root = result.element();
    };
}

QStringList TesseraWindow::requestReady(const xml::XmlNode& /*message*/, bool opened) {
    // An opened file was not composed from the grid, so it has no notes. For a composed one the
    // exchange empties the list as it returns it, so each note is reported once.
    return opened ? QStringList() : std::exchange(composeNotes_, QStringList());
}

QString TesseraWindow::suggestedFileName() const {
    return SuggestedQueryFileName(*query_);
}

}  // namespace kestrel::tessera
