/*
 * Builds the window that edits a batch of guides and moves data between its grids, `batch_` and
 * the XML message. The grids show one guide, item, valor and campo extra at a time while `batch_`
 * holds them all, so a change takes the grids into the batch, works on the batch and shows it
 * again. Composing goes from the grids through the batch to the message; opening replaces the
 * batch's guides with the message's. Importing NF-e passes through a table in its own dialog,
 * whose guides reach the batch by way of temporary files.
 */
#include "gui/marimba_window.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "batch/batch_composition.h"
#include "batch/batch_log.h"
#include "batch/config_uf_fetch.h"
#include "batch/nfe_guides.h"
#include "gnre/lote_gnre_v200.h"
#include "gui/background_task.h"
#include "gui/file_dialogs.h"
#include "gui/key_value_grid.h"
#include "gui/nfe_import_dialog.h"
#include "gui/page_control.h"
#include "gui/record_navigator.h"
#include "gui/stacked_tab.h"
#include "receipt/lote_gnre_recibo_v100.h"
#include "receipt/receipt_fields.h"
#include "xml/xml_file_load.h"

#include <kestrel/validation/config_uf_cache.h>

namespace kestrel::marimba {

using editor::KeyValueGrid;
using editor::NewPageControl;

namespace {

constexpr int kVersionGridHeight = 47;
constexpr int kVersionKeyColumnWidth = 150;
// Shared by the emitter and item tabs, so both must fit in it: the fixed grids of 153 and 169
// leave at most 251 and 235 for the pages below them, less the tab captions and, on the item tab,
// the navigator.
constexpr int kGuideTabsHeight = 404;
constexpr int kEmitterGridHeight = 153;
constexpr int kItemGridHeight = 169;
constexpr int kReceiptHeaderHeight = 54;

// The strings fill EditorTexts by position, so two of them swapped would still compile and show up
// only as wrong texts in the window.
const editor::EditorTexts kTexts{
    QStringLiteral("Demo de GNRE"),
    QStringLiteral("Mensagem de Entrada de Recepção de lote de GNRE (Tlote_GNRE)"),
    QStringLiteral(
        "Retorno da Mensagem de consulta processamento do lote de GNRE  transmitida (TretLote_GNRE )"),
    QStringLiteral("Mensagem de consulta processamento do lote de GNRE transmitida"),
    QStringLiteral("TLote_GNRE"),
    QStringLiteral("TRetLote_GNRE"),
};

// A tab holding `top` (fixed height when given) above `bottom`.
QWidget* StackedTab(QWidget* top, int topHeight, QWidget* bottom, QWidget* parent) {
    // With a height, `top` is passed 0 and `bottom` 1, so only the bottom grows. With topHeight 0,
    // as on the addressee's tab, no height is fixed and both are passed 1.
    if (topHeight > 0) {
        top->setFixedHeight(topHeight);
    }
    return editor::StackedTab(top, topHeight > 0 ? 0 : 1, bottom, 1, parent);
}

// A navigator bar above a grid.
QWidget* Navigated(editor::RecordNavigator* navigator, QWidget* grid, QWidget* parent) {
    return editor::StackedTab(navigator, 0, grid, 1, parent);
}

KeyValueGrid* Identification(const QString& objectName, const QString& cnpj, const QString& ie) {
    return new KeyValueGrid(objectName, {{"CPF", ""}, {"CNPJ", cnpj}, {"IE", ie}});
}

}  // namespace

MarimbaWindow::MarimbaWindow(QWidget* parent) : EditorWindow(kTexts, parent) {
    deferRequestContent(DeferredGuides());
    buildRequestTab();
    buildResponseTab();
    // The tabs must be built first: until then the grid and navigator pointers are null. This take
    // puts the grids' starting values into the batch, so the batch agrees with what is on screen
    // before the first click.
    batch_.take(batchGrids(editor::GridRows::Themselves()));
    connectNavigator(guideNavigator_, &BatchEditor::selectGuide, &BatchEditor::addGuide,
                     &BatchEditor::removeGuide, true);
    connectNavigator(itemNavigator_, &BatchEditor::selectItem, &BatchEditor::addItem,
                     &BatchEditor::removeItem, false);
    connectNavigator(valorNavigator_, &BatchEditor::selectValor, &BatchEditor::addValor,
                     &BatchEditor::removeValor, false);
    connectNavigator(campoExtraNavigator_, &BatchEditor::selectCampoExtra, &BatchEditor::addCampoExtra,
                     &BatchEditor::removeCampoExtra, false);
    showPositions();
}

// Moving only changes what the grids show; adding and removing change the batch, so they are logged.
void MarimbaWindow::connectNavigator(editor::RecordNavigator* navigator, void (BatchEditor::*select)(int),
                                     void (BatchEditor::*add)(), void (BatchEditor::*remove)(),
                                     bool feminine) {
    // Even a plain move goes through changeBatch, because what was typed in the entry being left
    // has to be taken before another entry fills the grids. The member pointer is captured by
    // value, since this function's parameters are gone when the signal arrives.
    connect(navigator, &editor::RecordNavigator::moveRequested, this,
            [this, select](int index) { changeBatch([&](BatchEditor& batch) { (batch.*select)(index); }); });
    connect(navigator, &editor::RecordNavigator::addRequested, this, [this, navigator, add, feminine] {
        changeBatch([&](BatchEditor& batch) { (batch.*add)(); });
        // Read after the change, so the position logged is that of the entry now in view.
        appendLog(QStringLiteral(" - %1 adicionad%2; agora à vista: %3.")
                      .arg(navigator->noun(), feminine ? QStringLiteral("a") : QStringLiteral("o"),
                           navigator->positionText()));
    });
    connect(navigator, &editor::RecordNavigator::removeRequested, this, [this, navigator, remove, feminine] {
        // Read before the change, since afterwards the navigator describes another entry. The text
        // is cut at the first " de ": "Guia 3 de 5" gives "Guia 3", the entry that was removed.
        const QString removed = navigator->positionText().section(QStringLiteral(" de "), 0, 0);
        changeBatch([&](BatchEditor& batch) { (batch.*remove)(); });
        appendLog(QStringLiteral(" - %1 removid%2; agora à vista: %3.")
                      .arg(removed, feminine ? QStringLiteral("a") : QStringLiteral("o"),
                           navigator->positionText()));
    });
}

void MarimbaWindow::changeBatch(const std::function<void(BatchEditor&)>& change) {
    BatchGrids grids = batchGrids(editor::GridRows::Themselves());
    // Taken before `change` runs: the show below overwrites the grids, and anything typed since
    // the last take would be lost. The same `grids` serves for both directions because it stands
    // for the widgets themselves. If `change` throws, the grids and navigators stay as they were.
    batch_.take(grids);
    change(batch_);
    batch_.show(grids);
    showPositions();
}

void MarimbaWindow::showPositions() {
    // All four are set whichever one was clicked, because moving to another guide also changes
    // which items, valores and campos extras there are to count.
    const auto set = [](editor::RecordNavigator* navigator, Position position) {
        navigator->setPosition(position.index, position.count);
    };
    set(guideNavigator_, batch_.guide());
    set(itemNavigator_, batch_.item());
    set(valorNavigator_, batch_.valor());
    set(campoExtraNavigator_, batch_.campoExtra());
}

void MarimbaWindow::addGuides(const gnre::TXMLTLote_GNRE& guides) {
    // ReadGuides runs after the grids have been taken and before anything is appended, so a
    // failure while reading adds no guide to the batch.
    changeBatch([&](BatchEditor& batch) { batch.appendGuides(ReadGuides(guides)); });
}

void MarimbaWindow::importNfe() {
    const QStringList paths = fileDialogs().askOpenPaths(this);
    if (paths.isEmpty()) {
        return;
    }
    NfeImport import(QDate::currentDate().toString(Qt::ISODate));
    for (const QString& path : paths) {
        // The try is inside the loop so that a file that cannot be read costs one log line and the
        // others are still imported. Only the first NfeBytesToRead() bytes of a file's content are
        // handed on.
        try {
            import.addFile(xml::ReadUserFile(path).left(NfeBytesToRead()), QFileInfo(path).fileName());
        } catch (const std::exception&) {
            appendLog(QStringLiteral("Não foi possível ler %1").arg(path));
        }
    }
    // With no invoice there is nothing to put in a table: the reason for each row goes to the log
    // and no dialog opens.
    if (!import.hasInvoices()) {
        for (const auto& row : import.rows()) {
            appendLog(QStringLiteral("NF-e %1 não importada: %2").arg(row.nfe, row.missing));
        }
        return;
    }
    import.setRules(keptRules(import.ambiente()));
    // `import` is moved into the dialog, so its rules are set before this line and later code
    // reaches it through dialog->import(). The dialog deletes itself on closing; the lambdas below
    // may hold its plain pointer because they run only on signals the dialog itself sends.
    auto* dialog = new NfeImportDialog(std::move(import), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &NfeImportDialog::fetchRequested, this,
            [this, dialog](const QStringList& ufs, int ambiente, int certificateRow) {
                fetchConfigurations(dialog, ufs, ambiente, certificateRow);
            });
    // Rules belong to one environment, so a change of environment loads the other set, and the
    // refresh then brings the table in line with it.
    connect(dialog, &NfeImportDialog::ambienteChanged, this, [this, dialog](int ambiente) {
        dialog->import().setRules(keptRules(ambiente));
        dialog->refresh();
    });
    // The guides are added before accept(), because accepting closes the dialog and so leads to
    // its deletion, and the import belongs to it.
    connect(dialog, &NfeImportDialog::addRequested, this, [this, dialog] {
        addImportedGuides(dialog->import());
        dialog->accept();
    });
    appendLog(
        QStringLiteral("Importar NF-e: %1 arquivo(s); confira a tabela e clique em \"Adicionar ao lote\"")
            .arg(paths.size()));
    // show() does not block: importNfe returns with the table still open, and the batch changes
    // only when addRequested arrives.
    dialog->show();
}

nfe_import::RulesByUf MarimbaWindow::keptRules(int ambiente) {
    // Problems come back in a list beside the rules, so a kept configuration that had to be
    // ignored is reported in the log while the rules that were returned are still used.
    std::vector<std::string> problems;
    auto rules = validation::keptStateRules(ambiente, problems);
    for (const auto& problem : problems) {
        appendLog(QStringLiteral("Configuração guardada ignorada: %1").arg(QString::fromStdString(problem)));
    }
    return rules;
}

// The library is called on a worker: the window stays usable, and the answers are kept where
// kestrel config-uf --guardar keeps them, so the next import (and kestrel) finds them.
void MarimbaWindow::fetchConfigurations(NfeImportDialog* dialog, const QStringList& ufs, int ambiente,
                                        int certificateRow) {
    // One fetch at a time for the whole window, whichever table asks. A request made during a
    // fetch is dropped, so the counter only goes from 0 to 1 and back.
    if (ufs.isEmpty() || fetchesUnderWay_ > 0) {
        return;
    }
    // Converted here so that the worker gets its own copies: its lambda captures the states, the
    // environment and the certificate row by value and touches neither the window nor the dialog.
    std::vector<std::string> states;
    for (const QString& uf : ufs) {
        states.push_back(uf.toStdString());
    }
    ++fetchesUnderWay_;
    dialog->setFetching(true);
    beginBackgroundWork(
        QStringLiteral("Buscando a configuração de %1 no GnreConfigUF (ambiente %2)... A janela "
                       "continua disponível.")
            .arg(ufs.join(QStringLiteral(", ")))
            .arg(ambiente));
    // The user may close the table during the fetch, which deletes it. The QPointer then turns
    // null, and the answers are still kept and logged without it.
    QPointer<NfeImportDialog> target(dialog);
    editor::runInBackground(
        this, [states, ambiente, certificateRow] { return fetchConfigUf(states, ambiente, certificateRow); },
        [this, target, ambiente](const std::vector<FetchedConfig>& fetched) {
            // Undoes the increment and beginBackgroundWork before the answers are handled. If the
            // counter stayed at 1, isFetchingConfigurations would remain true and later fetches
            // would be refused.
            --fetchesUnderWay_;
            endBackgroundWork();
            for (const auto& config : fetched) {
                const QString uf = QString::fromStdString(config.uf);
                // An empty answer marks a failed state, with the reason in `failure`; the loop
                // goes on to the next state.
                if (config.answer.empty()) {
                    appendLog(QStringLiteral("Configuração de %1 não obtida: %2")
                                  .arg(uf, QString::fromStdString(config.failure).trimmed()));
                    continue;
                }
                // Caught per state, so an answer that cannot be kept does not stop those after it
                // from being kept.
                try {
                    const auto file = validation::keepConfigAnswer(config.answer, ambiente);
                    appendLog(QStringLiteral("Configuração de %1 obtida do GnreConfigUF e guardada em %2")
                                  .arg(uf, QString::fromStdString(file.string())));
                } catch (const std::exception& error) {
                    appendLog(QStringLiteral("Configuração de %1 não guardada: %2")
                                  .arg(uf, QString::fromUtf8(error.what())));
                }
            }
            if (target) {
                // The rules are read back from the kept configurations, not taken from `fetched`,
                // so the table works with the same rules a later import would load.
                target->import().setRules(keptRules(ambiente));
                target->setFetching(false);
            }
        });
}

void MarimbaWindow::addImportedGuides(const NfeImport& import) {
    // The log lines are written even when no batch follows, so the user still learns why nothing
    // was added.
    const auto found = import.guides();
    for (const auto& line : found.log) {
        appendLog(line);
    }
    try {
        for (const auto& batch : found.batches) {
            // OpenBatchDocument takes a file name, so each batch is written to a temporary file.
            // The file is removed at the end of each pass, which is why addGuides is called within
            // it.
            QTemporaryFile written;
            const auto size = static_cast<qint64>(batch.size());
            // A short write counts as a failure, and the flush puts buffered bytes on disk before
            // the file is opened by name. Batches already added stay: if the second of three
            // fails, the first remains and the third is not tried.
            if (!written.open() || written.write(batch.data(), size) != size || !written.flush()) {
                appendLog(QStringLiteral("Não foi possível preparar as guias da NF-e: %1")
                              .arg(written.errorString()));
                return;
            }
            addGuides(gnre::OpenBatchDocument(written.fileName()));
        }
    } catch (const std::exception& error) {
        appendLog(QStringLiteral("Guias da NF-e não adicionadas: %1").arg(QString::fromUtf8(error.what())));
    }
}

void MarimbaWindow::buildRequestTab() {
    version_ = new KeyValueGrid("ValueListEditor7", {{"Versao", "2.00"}});
    version_->setFixedHeight(kVersionGridHeight);
    version_->setKeyColumnWidth(kVersionKeyColumnWidth);
    requestArea()->addWidget(version_);

    QTabWidget* guiasPages = NewPageControl("PageControl1", this);
    // These starting values are more than decoration: the constructor takes them into the batch,
    // so they are the first guide until the user edits it or opens a file.
    guias_ = new KeyValueGrid("ValueListEditor2", {{"Versao", "2.00"},
                                                   {"UfFavorecida", "BA"},
                                                   {"TipoGnre", "0"},
                                                   {"ValorGNRE", "100.00"},
                                                   {"DataPagamento", "02/01/2021"},
                                                   {"IdentificadorGuia", "1234567890"}});
    QTabWidget* guidePages = NewPageControl("PageControl2", this);
    guidePages->addTab(buildEmitterTab(guidePages), "ContribuinteEmitente");
    guidePages->addTab(buildItemTab(guidePages), "ItensGNRE.Item");
    guidePages->setFixedHeight(kGuideTabsHeight);
    auto* guiasTab = new QWidget(guiasPages);
    auto* guiasLayout = new QVBoxLayout(guiasTab);
    guiasLayout->setContentsMargins(0, 0, 0, 0);
    guiasLayout->setSpacing(0);
    // Only this grid stretches; the pages below have a fixed height, so a taller window shows more
    // of the guide's own rows.
    guiasLayout->addWidget(guias_, 1);
    guiasLayout->addWidget(guidePages);
    guiasPages->addTab(guiasTab, "Guias");
    // Beside the "Guias" caption, where it takes no height from the guide's grids.
    guideNavigator_ =
        new editor::RecordNavigator(QStringLiteral("NavegadorGuias"), QStringLiteral("Guia"), guiasPages);
    guiasPages->setCornerWidget(guideNavigator_, Qt::TopRightCorner);
    requestArea()->addWidget(guiasPages, 1);
}

QWidget* MarimbaWindow::buildEmitterTab(QWidget* parent) {
    emitter_ = new KeyValueGrid("ValueListEditor8", {{"RazaoSocial", "Distribuidora Marimba de Pecas Ltda"},
                                                     {"Endereco", "Avenida Sete de Setembro 1200"},
                                                     {"Municipio", "27408"},
                                                     {"Uf", "BA"},
                                                     {"Cep", "40060001"},
                                                     {"Telefone", "7133224455"}});
    emitterId_ = Identification("ValueListEditor9", "11222333000181", "");
    QTabWidget* idPages = NewPageControl("PageControl3", parent);
    idPages->addTab(emitterId_, "Identificacao");
    return StackedTab(emitter_, kEmitterGridHeight, idPages, parent);
}

QWidget* MarimbaWindow::buildItemTab(QWidget* parent) {
    item_ = new KeyValueGrid("ValueListEditor3", {{"Receita", ""},
                                                  {"DetalhamentoReceita", ""},
                                                  {"Produto", ""},
                                                  {"DataVencimento", ""},
                                                  {"Convenio", ""},
                                                  {"NumeroControle", ""},
                                                  {"NumeroControleFecp", ""}});
    // The document number and the amount are the elements' own texts, in rows after "Tipo".
    documentoOrigem_ = new KeyValueGrid("ValueListEditor10", {{"Tipo", ""}, {"DocumentoOrigem", ""}});
    referencia_ =
        new KeyValueGrid("ValueListEditor11", {{"Periodo", ""}, {"Mes", ""}, {"Ano", ""}, {"Parcela", ""}});
    valor_ = new KeyValueGrid("ValueListEditor12", {{"Tipo", ""}, {"Valor", ""}});
    addressee_ = new KeyValueGrid("ValueListEditor13",
                                  {{"RazaoSocial", "Loja Modelo do Sertao Ltda"}, {"Municipio", "10800"}});
    addresseeId_ = Identification("ValueListEditor14", "11444777000161", "123456789");
    campoExtra_ = new KeyValueGrid("ValueListEditor15", {{"Codigo", ""}, {"Tipo", ""}, {"Valor", ""}});

    QTabWidget* itemPages = NewPageControl("PageControl4", parent);
    itemPages->addTab(documentoOrigem_, "DocumentoOrigem");
    itemPages->addTab(referencia_, "Referencia");
    valorNavigator_ =
        new editor::RecordNavigator(QStringLiteral("NavegadorValores"), QStringLiteral("Valor"), itemPages);
    itemPages->addTab(Navigated(valorNavigator_, valor_, itemPages), "Valor");
    QTabWidget* addresseeIdPages = NewPageControl("PageControl5", itemPages);
    addresseeIdPages->addTab(addresseeId_, "Identificacao");
    itemPages->addTab(StackedTab(addressee_, 0, addresseeIdPages, itemPages), "ContribuinteDestinatario");
    // The noun given here also starts the log lines, and it must agree with the `feminine` flag
    // passed to connectNavigator: "Campo extra adicionado", but "Guia adicionada".
    campoExtraNavigator_ = new editor::RecordNavigator(QStringLiteral("NavegadorCamposExtras"),
                                                       QStringLiteral("Campo extra"), itemPages);
    itemPages->addTab(Navigated(campoExtraNavigator_, campoExtra_, itemPages), "CampoExtra");
    itemNavigator_ =
        new editor::RecordNavigator(QStringLiteral("NavegadorItens"), QStringLiteral("Item"), parent);
    item_->setFixedHeight(kItemGridHeight);
    auto* itemTab = new QWidget(parent);
    auto* itemLayout = new QVBoxLayout(itemTab);
    itemLayout->setContentsMargins(0, 0, 0, 0);
    itemLayout->setSpacing(0);
    itemLayout->addWidget(itemNavigator_);
    itemLayout->addWidget(item_);
    itemLayout->addWidget(itemPages, 1);
    return itemTab;
}

void MarimbaWindow::buildResponseTab() {
    receiptHeader_ = new KeyValueGrid("ValueListEditor1", {{"Ambiente", ""}});
    receiptHeader_->setFixedHeight(kReceiptHeaderHeight);
    responseArea()->addWidget(receiptHeader_);
    situacaoRecepcao_ =
        new KeyValueGrid("ValueListEditor4", {{"Codigo", ""}, {"Descricao", ""}, {"GuiaErro", ""}});
    recibo_ = new KeyValueGrid("ValueListEditor5",
                               {{"Numero", ""}, {"DataHoraRecibo", ""}, {"TempoEstimadoProc", ""}});
    QTabWidget* pages = NewPageControl("PageControl6", this);
    pages->addTab(situacaoRecepcao_, "SituacaoRecepcao");
    pages->addTab(recibo_, "Recibo");
    responseArea()->addWidget(pages, 1);
    // Present on the tab, with no action.
    addResponseButton("Testa Retorno", "ButtonTestaRetorno");
    connect(addRequestButton("Importar NF-e", "ButtonImportarNfe"), &QPushButton::clicked, this,
            &MarimbaWindow::importNfe);
}

BatchGrids MarimbaWindow::batchGrids(const editor::GridRows& rows) const {
    // Filled by position with values of one type, so the order must follow the members of
    // BatchGrids: a swap would compile and send one grid's rows to another's fields. `rows`
    // decides what stands for each widget, here or in requestFill.
    return BatchGrids{rows(version_),   rows(guias_),           rows(emitter_),    rows(emitterId_),
                      rows(item_),      rows(documentoOrigem_), rows(referencia_), rows(valor_),
                      rows(addressee_), rows(addresseeId_),     rows(campoExtra_)};
}

ReceiptGrids MarimbaWindow::receiptGrids(const editor::GridRows& rows) const {
    return ReceiptGrids{rows(receiptHeader_), rows(situacaoRecepcao_), rows(recibo_)};
}

xml::XmlNode MarimbaWindow::newMessage() {
    return gnre::NewBatchDocument();
}

void MarimbaWindow::writeMessageFields(xml::XmlNode& message) {
    gnre::TXMLTLote_GNRE lote(message);
    BatchGrids grids = batchGrids(editor::GridRows::Themselves());
    // Cleared before composing, so that a compose that fails does not leave the lines of an
    // earlier one behind.
    unfitValues_.clear();
    batch_.take(grids);
    std::vector<UnfitValue> unfit;
    try {
        unfit = ComposeBatch(grids.version, batch_.guides(), lote, QLocale(), QDate::currentDate());
    } catch (const ComposeFailure& failure) {
        // The grids show the row that stopped compose, wherever it is in the batch, with the rows
        // fitted before it as compose left them.
        batch_.select(failure.place());
        batch_.show(grids);
        showPositions();
        throw;
    } catch (...) {
        // Other failures name no place in the batch, so the selection and the navigators stay, but
        // the grids are still shown again because compose may already have changed rows of the
        // batch.
        batch_.show(grids);
        throw;
    }
    batch_.show(grids);
    unfitValues_ = DescribeUnfitValues(unfit);
}

QStringList MarimbaWindow::requestReady(const xml::XmlNode& message, bool opened) {
    const gnre::TXMLTLote_GNRE lote(message);
    // Not opened means just composed by writeMessageFields: the batch already matches the message,
    // and only its size and the values that did not fit are reported.
    if (!opened) {
        return QStringList{DescribeBatchSize(lote)} + unfitValues_;
    }
    // Must come before ComposeWouldChange, which compares the message with batch_.guides(): these
    // have to be the guides of the opened file, not those of the previous batch.
    changeBatch([&](BatchEditor& batch) { batch.replaceGuides(UnreadGuides(lote)); });
    QStringList lines{DescribeBatchSize(lote)};
    if (const std::optional<QString> change =
            ComposeWouldChange(lote, batch_.guides(), QLocale(), QDate::currentDate())) {
        lines.append(*change);
    }
    return lines;
}

editor::GridFill MarimbaWindow::requestFill(const editor::GridRows& rows) {
    // The closure owns its BatchGrids and does not capture the window, so it fills just the rows
    // it was made with. It is mutable because FillBatchGrids writes through them.
    return [grids = batchGrids(rows)](const xml::XmlNode& message) mutable {
        FillBatchGrids(grids, gnre::TXMLTLote_GNRE(message));
    };
}

editor::GridFill MarimbaWindow::responseFill(const editor::GridRows& rows) {
    // Built like requestFill, but nothing goes into `batch_`: a receipt is only shown.
    return [grids = receiptGrids(rows)](const xml::XmlNode& response) mutable {
        FillReceiptGrids(grids, TXMLTRetLote_GNRE(response));
    };
}

// The suggested name carries no prefix: no grid row names the batch file.
QString MarimbaWindow::suggestedFileName() const {
    return QStringLiteral("-GNRE.xml");
}

}  // namespace kestrel::marimba
