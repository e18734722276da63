/*
 * Builds the request and response tabs and supplies the steps EditorWindow leaves open: composing
 * a query, filling the grids and proposing a file name. The constructor creates the widgets first,
 * because the overrides use the grid and summary pointers without checking them. Response grids
 * are registered by object name in configGrids_ while the nested tabs are built, and responseFill
 * later finds them by that name alone. On the request side, writeMessageFields leaves its notes in
 * composeNotes_ for requestReady to hand over.
 */
#include "gui/quillon_window.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTabWidget>
#include <utility>

#include "config/config_fill.h"
#include "config/config_uf_v100.h"
#include "gui/key_value_grid.h"
#include "gui/page_control.h"
#include "gui/stacked_tab.h"
#include "gui/state_summary_tabs.h"
#include "query/consulta_config_uf_v100.h"
#include "query/query_fields.h"
#include "xml/xml_error.h"

namespace kestrel::quillon {

using editor::KeyValueGrid;
using editor::NewPageControl;

namespace {

constexpr int kDesignWidth = 1118;
constexpr int kDesignHeight = 640;

// Matched by position, so the strings must stay in the order EditorTexts expects.
const editor::EditorTexts kTexts{
    QStringLiteral("Demo de Consulta configurações da UF no Portal GNRE"),
    QStringLiteral("Mensagem de Consulta configurações da UF no Portal GNRE (TConsultaConfigUf)"),
    QStringLiteral("Retorno da Mensagem de Consulta configurações da UF no Portal GNRE (TConfigUf)"),
    QStringLiteral("Mensagem de Consulta configurações da UF no Portal GNRE"),
    QStringLiteral("TConsultaConfigUf"),
    QStringLiteral("TConfigUf"),
};

// Makes `grid` exactly as high as its title row and rows.
void FitHeightToRows(KeyValueGrid* grid) {
    // Uses the row count at the time of the call, so the grid must already have its rows; rows
    // added later would not make it taller. With a title of 25 pixels, three rows of 24 and a
    // frame of 1, the height is 25 + 72 + 2 = 99.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() +
                         grid->verticalHeader()->defaultSectionSize() * grid->rowCount() +
                         2 * grid->frameWidth());
}

// A tab holding `top`, as high as its rows, above the page control `below`.
QWidget* GridAboveTabs(KeyValueGrid* top, QTabWidget* below, QWidget* parent) {
    // With the grid's height fixed, space gained by enlarging the window can only go to the pages
    // below.
    FitHeightToRows(top);
    return editor::StackedTab(top, 0, below, 1, parent);
}

}  // namespace

QuillonWindow::QuillonWindow(QWidget* parent) : EditorWindow(kTexts, parent) {
    resize(kDesignWidth, kDesignHeight);
    buildQueryTab();
    buildConfigTab();
}

// Both grids get their keys here, and query_fields.cpp reads and writes rows by the same keys.
// Renaming a row in one place only would cut it off from the query.
void QuillonWindow::buildQueryTab() {
    // TiposGnre and AtributoCourier start empty, so the query composed at start is the one it always was.
    queryHeader_ =
        new KeyValueGrid("ValueListEditor76", {{"Ambiente", "2"}, {"Uf", "BA"}, {"TiposGnre", ""}});
    FitHeightToRows(queryHeader_);
    requestArea()->addWidget(queryHeader_);
    queryReceita_ = new KeyValueGrid("ValueListEditor16", {{"Courier", "100056"}, {"AtributoCourier", ""}});
    QTabWidget* pages = NewPageControl("PageControl1", this);
    pages->addTab(queryReceita_, "Receita");
    requestArea()->addWidget(pages, 1);
}

// The object name doubles as the key under which the fill looks the grid up. It must be unique:
// inserting a name again replaces the earlier entry, and the first grid would stay on screen
// without being filled.
KeyValueGrid* QuillonWindow::configGrid(const QString& objectName, const QStringList& rows) {
    auto* grid = new KeyValueGrid(objectName, KeyValueGrid::emptyRows(rows));
    configGrids_.insert(objectName, grid);
    return grid;
}

// The header grid sits above a splitter with the nested pages on the left and the summary on the
// right. Every grid comes from configGrid, also in the helpers for nested tabs, so the fill
// reaches all of them however deep they lie.
void QuillonWindow::buildConfigTab() {
    KeyValueGrid* header = configGrid("ValueListEditor1", {"Ambiente", "Uf"});
    FitHeightToRows(header);
    responseArea()->addWidget(header);

    QTabWidget* pages = NewPageControl("PageControl2", this);
    pages->addTab(configGrid("ValueListEditor7", {"Codigo", "Descricao"}), "SituacaoConsulta");
    pages->addTab(configGrid("ValueListEditor17", {"Campo"}), "ExigeUfFavorecida");
    pages->addTab(configGrid("ValueListEditor18", {"Campo"}), "ExigeReceita");
    // The index is kept from addTab (3 here, as the fourth page) and selected once all pages
    // exist, so adding or moving pages needs no change to a number.
    const int receitas = pages->addTab(buildReceitasTab(pages), "Receitas");
    pages->addTab(configGrid("ValueListEditor9", {"Versao"}), "VersoesXml");
    pages->setCurrentIndex(receitas);
    // Every receita and the state's own limits sit beside the grids, which show the first receita.
    auto* beside = new QSplitter(Qt::Horizontal, this);
    beside->setObjectName("SplitterConfiguracao");
    beside->addWidget(pages);
    // Has to exist before a response is bound, since responseBound calls it without a null check.
    summary_ = new StateSummaryTabs(beside);
    beside->addWidget(summary_);
    responseArea()->addWidget(beside, 1);
}

// Returns the receita's own fields above one page per group of rules. The two groups with tabs of
// their own are built by helpers that take this page control as parent.
QWidget* QuillonWindow::buildReceitasTab(QWidget* parent) {
    KeyValueGrid* receita = configGrid(
        "ValueListEditor2",
        {"Codigo", "Descricao", "Courier", "ExigeContribuinteEmitente", "ExigeContribuinteDestinatario"});
    QTabWidget* pages = NewPageControl("PageControl3", parent);
    pages->addTab(configGrid("ValueListEditor6", {"Campo", "Campo2_00"}), "ExigeDetalhamentoReceita");
    pages->addTab(configGrid("ValueListEditor3", {"Codigo", "Descricao"}), "DetalhamentosReceita");
    pages->addTab(configGrid("ValueListEditor4", {"Campo", "Campo2_00"}), "ExigeProduto");
    pages->addTab(configGrid("ValueListEditor5", {"Codigo", "Descricao"}), "Produtos");
    pages->addTab(configGrid("ValueListEditor19", {"Campo"}), "ExigePeriodoReferencia");
    pages->addTab(configGrid("ValueListEditor23", {"Campo", "Campo2_00"}), "ExigePeriodoApuracao");
    pages->addTab(configGrid("ValueListEditor8", {"Codigo", "Descricao"}), "PeriodosApuracao");
    pages->addTab(configGrid("ValueListEditor20", {"Campo"}), "ExigeParcela");
    pages->addTab(configGrid("ValueListEditor21", {"Campo"}), "ValorExigido");
    pages->addTab(configGrid("ValueListEditor22", {"Campo", "Campo2_00"}), "ExigeDocumentoOrigem");
    pages->addTab(buildTiposDocumentosOrigemTab(pages), "TiposDocumentosOrigem");
    // The page to show first, index 11 in the present order; without the later setCurrentIndex the
    // first page added would stay in front.
    const int versoes = pages->addTab(configGrid("ValueListEditor26", {"Versao"}), "VersoesXmlDocOrigem");
    pages->addTab(configGrid("ValueListEditor27", {"Campo"}), "ExigeDataVencimento");
    pages->addTab(configGrid("ValueListEditor28", {"Campo"}), "ExigeDataPagamento");
    pages->addTab(configGrid("ValueListEditor29", {"Campo"}), "ExigeConvenio");
    pages->addTab(configGrid("ValueListEditor30", {"Campo"}), "ExigeValorFecp");
    pages->addTab(configGrid("ValueListEditor31", {"Campo"}), "ExigeCamposAdicionais");
    pages->addTab(buildCamposAdicionaisTab(pages), "CamposAdicionais");
    pages->setCurrentIndex(versoes);
    return GridAboveTabs(receita, pages, parent);
}

QWidget* QuillonWindow::buildTiposDocumentosOrigemTab(QWidget* parent) {
    QTabWidget* pages = NewPageControl("PageControl4", parent);
    pages->addTab(configGrid("ValueListEditor25", {"Codigo", "Descricao"}),
                  "TiposDocumentosOrigem.TipoDocumentoOrigem[x]");
    return GridAboveTabs(configGrid("ValueListEditor24", {"Campo"}), pages, parent);
}

QWidget* QuillonWindow::buildCamposAdicionaisTab(QWidget* parent) {
    KeyValueGrid* campo =
        configGrid("ValueListEditor32", {"Campo", "Obrigatorio", "Tamanho", "CasasDecimais", "Titulo"});
    QTabWidget* pages = NewPageControl("PageControl5", parent);
    pages->addTab(configGrid("ValueListEditor33", {"Campo"}), "Codigo");
    pages->addTab(configGrid("ValueListEditor34", {"Campo"}), "Tipo");
    // The inner addTab runs first and returns the new page's index, 2, which becomes the current
    // one.
    pages->setCurrentIndex(
        pages->addTab(configGrid("ValueListEditor35", {"Versao"}), "VersoesXmlCampoAdicional"));
    return GridAboveTabs(campo, pages, parent);
}

// QueryGrids holds references, so the result is valid only as long as the rows that `rows` hands
// out. Copying the struct copies the references, not the values.
QueryGrids QuillonWindow::queryGrids(const editor::GridRows& rows) const {
    return QueryGrids{rows(queryHeader_), rows(queryReceita_)};
}

xml::XmlNode QuillonWindow::newMessage() {
    return consulta_config_uf_v100::NewConfigQueryDocument();
}

// Works on the grids themselves rather than on copies, so the values as sanitized are also what
// the user sees afterwards. `query` is a typed view of `message`, which is how the fields written
// through it reach the caller's document.
void QuillonWindow::writeMessageFields(xml::XmlNode& message) {
    consulta_config_uf_v100::TXMLTConsultaConfigUf query(message);
    QueryGrids grids = queryGrids(editor::GridRows::Themselves());
    // Drops notes that were never collected, so they can't be logged with this query.
    composeNotes_.clear();
    for (const QString& note : ComposeConfigQuery(grids, query)) {
        composeNotes_.append(" - " + note);
    }
}

// The exchange hands the notes over once and leaves the list empty, so a second call returns
// nothing. An opened file was not composed from the grids and gets no notes; any still waiting
// stay until the next compose clears them.
QStringList QuillonWindow::requestReady(const xml::XmlNode& /*message*/, bool opened) {
    return opened ? QStringList() : std::exchange(composeNotes_, QStringList());
}

// Requires a current response, which is dereferenced unchecked.
void QuillonWindow::responseBound() {
    summary_->showConfig(config_uf_v100::TXMLTConfigUf(*currentResponse()));
}

editor::GridFill QuillonWindow::requestFill(const editor::GridRows& rows) {
    // The rows are resolved now and captured, so the fill touches no member of the window when it
    // runs. `mutable` is needed because FillQueryGrids takes the grids by non-const reference,
    // while a captured copy would otherwise be const.
    return [grids = queryGrids(rows)](const xml::XmlNode& message) mutable {
        FillQueryGrids(grids, consulta_config_uf_v100::TXMLTConsultaConfigUf(message));
    };
}

editor::GridFill QuillonWindow::responseFill(const editor::GridRows& rows) {
    // The configuration's grids by name, each as `rows` hands it out (a copy for a fill on a worker).
    QHash<QString, editor::KeyValueRows*> byName;
    for (auto grid = configGrids_.cbegin(); grid != configGrids_.cend(); ++grid) {
        byName.insert(grid.key(), &rows(grid.value()));
    }
    // Captures the table by value, so it outlives this call and the fill doesn't read
    // configGrids_. The pointers in it still need the rows handed out by `rows` to be alive when
    // the fill runs.
    return [byName](const xml::XmlNode& response) {
        FillConfigGrids(
            [&byName](const QString& name) -> editor::KeyValueRows& {
                // QHash gives a null pointer for an unknown name; throwing here stops the fill
                // with the name in the message instead of dereferencing null.
                editor::KeyValueRows* grid = byName.value(name);
                if (grid == nullptr) {
                    throw xml::XmlError("no configuration grid " + name.toStdString());
                }
                return *grid;
            },
            config_uf_v100::TXMLTConfigUf(response));
    };
}

// Without a current message the null pointer selects the bare suffix; otherwise a query for BA
// gives "BA-ped-consConfigUF-GNRE.xml".
QString QuillonWindow::suggestedFileName() const {
    if (!currentMessage()) {
        return SuggestedQueryFileName(nullptr);
    }
    const consulta_config_uf_v100::TXMLTConsultaConfigUf query(*currentMessage());
    return SuggestedQueryFileName(&query);
}

}  // namespace kestrel::quillon
