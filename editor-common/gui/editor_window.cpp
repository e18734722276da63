/*
 * Gives an editor its main window: an information tab with preview and log, a request tab, a
 * response tab and an about tab, with the buttons and keys that drive them. Dialogs, recent files
 * and openFile() all lead to openPath(), which loads a small file at once and gives a large one to
 * a worker; both ways meet in applyLoaded(), which binds the tree, brings the grids up to date and
 * logs the outcome. Each message tab keeps a pair, its bound tree and its file's path, and
 * "Validar" prefers the path. Worker results come back to the window's thread, where openCount_
 * weeds out superseded loads.
 */
#include "gui/editor_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <libxml/parser.h>

#include "gui/about_text.h"
#include "gui/append_log.h"
#include "gui/background_task.h"
#include "gui/file_dialogs.h"
#include "gui/freed_memory.h"
#include "gui/info_tab.h"
#include "gui/key_value_grid.h"
#include "gui/xml_preview.h"
#include "xml/xml_error.h"

#include <kestrel/validation/xsd_validation.h>

namespace kestrel::editor {

namespace {

constexpr int kDesignWidth = 1211;
constexpr int kDesignHeight = 716;
constexpr int kButtonBarHeight = 54;
constexpr int kButtonWidth = 121;
constexpr int kButtonHeight = 25;
constexpr int kButtonGap = 40;

QString HelpText(const QString& description) {
    return QStringLiteral(
               "Como usar:\n"
               "1. Preencha os campos da mensagem na aba de entrada.\n"
               "2. Clique em \"1.Novo\" para gerar a %1.\n"
               "3. Clique em \"2.Salvar\" para gravar o arquivo XML, que é o que o sistema integrador "
               "entrega à biblioteca kestrel32.\n"
               "\"Abrir\" carrega um arquivo salvo de volta nos campos; na aba de retorno, \"Abrir\" mostra "
               "a "
               "resposta gravada pela biblioteca.\n"
               "Cada arquivo salvo ou aberto aparece acima; cada ação deixa uma linha no registro abaixo.")
        .arg(description);
}

// "12,3" for 12.3 MiB, in the user's notation.
QString Megabytes(qint64 size) {
    // 1572864 bytes / 1048576 = 1.5, shown as "1,5" in pt_BR. QLocale() is the default locale at
    // the time of the call.
    return QLocale().toString(double(size) / (1024.0 * 1024.0), 'f', 1);
}

}  // namespace

// The order matters. The information tab comes first because it supplies log_ and preview_; each
// buildMessagePage() sets the button layout that the build call after it fills; addShortcuts()
// comes after both because it finds the buttons by object name. The tabs must be added in the
// order of the Page values, which are used as tab indexes.
EditorWindow::EditorWindow(EditorTexts texts, QWidget* parent)
    : QMainWindow(parent), texts_(std::move(texts)), dialogs_(std::make_shared<QtFileDialogs>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(texts_.windowTitle);
    resize(kDesignWidth, kDesignHeight);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl25"));
    setCentralWidget(pages_);

    auto* info = new InfoTab(HelpText(texts_.messageDescription), pages_);
    info->setObjectName(QStringLiteral("TabSheetInformacoes"));
    preview_ = info->preview();
    log_ = info->log();
    pages_->addTab(info, QStringLiteral("Informações"));

    pages_->addTab(buildMessagePage(QStringLiteral("TabSheetMensagem"), requestArea_, requestButtons_),
                   texts_.requestTabCaption);
    buildRequestButtons();
    pages_->addTab(buildMessagePage(QStringLiteral("TabSheetRetorno"), responseArea_, responseButtons_),
                   texts_.responseTabCaption);
    buildResponseButtons();

    auto* about = new QTextBrowser(pages_);
    about->setObjectName(QStringLiteral("TabSheetComoComprar"));
    // A click on a link must not make the browser load it in place of the text.
    about->setOpenLinks(false);
    about->setHtml(AboutText());
    pages_->addTab(about, QStringLiteral("Como Comprar?"));

    pages_->setCurrentIndex(RequestPage);
    addShortcuts();
    // libxml2 sets up its globals here, on this thread, before a worker parses.
    xmlInitParser();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::rememberFile(const QString& path) {
    recentFiles_.remember(path);
}

void EditorWindow::openRecentFile(const QString& path, Page tab) {
    openPath(path, tab == ResponsePage ? OpenTarget::Response : OpenTarget::Request);
}

// Finds the button by its object name, so renaming a button in buildRequestButtons() or
// buildResponseButtons() without changing the name here drops its menu with no error. The menu's
// files open as messages of the given tab, whatever their root element.
void EditorWindow::addRecentFilesMenu(const QString& buttonName, Page tab) {
    auto* button = findChild<QPushButton*>(buttonName);
    if (button == nullptr) {
        return;
    }
    attachRecentFilesMenu(button, recentFiles_,
                          [this, tab](const QString& path) { openRecentFile(path, tab); });
}

void EditorWindow::addShortcuts() {
    addRecentFilesMenu(QStringLiteral("ButtonAbrir"), RequestPage);
    addRecentFilesMenu(QStringLiteral("ButtonAbrirRetorno"), ResponsePage);
    // Keys that act on the tab in view; the buttons keep their captions and show the keys in a tip.
    const auto onTab = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    // A QShortcut made from one key sequence answers to that one, so Ctrl+N and F5 each get their
    // own.
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::New), QKeySequence(Qt::Key_F5)}) {
        onTab(keys, [this] { composeMessage(); });
    }
    onTab(QKeySequence(QKeySequence::Save), [this] { saveMessage(); });
    // Only this key looks at the current tab: on the response tab it opens a response, on the
    // others, the information tab included, a request.
    onTab(QKeySequence(QKeySequence::Open),
          [this] { pages_->currentIndex() == ResponsePage ? openResponse() : openMessage(); });
    onTab(QKeySequence(QKeySequence::Quit), [this] { close(); });
    const std::pair<const char*, const char*> tips[] = {
        {"ButtonNovo", "Ctrl+N ou F5"},
        {"ButtonAbrir", "Ctrl+O; botão direito: arquivos recentes"},
        {"ButtonSalvar", "Ctrl+S"},
        {"ButtonAbrirRetorno", "Ctrl+O nesta aba; botão direito: arquivos recentes"},
    };
    for (const auto& [name, keys] : tips) {
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name))) {
            // The tips hold accented text such as "botão" and need the UTF-8 conversion; the
            // object names are plain ASCII.
            button->setToolTip(QStringLiteral("Atalho: ") + QString::fromUtf8(keys));
        }
    }
}

// saveMessage() and openInto() call the dialogs without a null check, so the pointer given here
// must not be null.
void EditorWindow::setFileDialogs(std::shared_ptr<FileDialogs> dialogs) {
    dialogs_ = std::move(dialogs);
}

XmlPreview* EditorWindow::preview() const {
    return preview_;
}

void EditorWindow::appendLog(const QString& text) {
    AppendLog(*log_, text);
}

// Hands the page's two layouts back through `area` and `buttons`. The widgets hang from pages_ by
// their parents and the layouts belong to their widgets, so both pointers stay good as long as the
// page does. The content takes all the spare height, the button bar keeps its fixed one.
QWidget* EditorWindow::buildMessagePage(const QString& objectName, QVBoxLayout*& area,
                                        QHBoxLayout*& buttons) {
    auto* page = new QWidget(pages_);
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* content = new QWidget(page);
    area = new QVBoxLayout(content);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    layout->addWidget(content, 1);

    auto* bar = new QWidget(page);
    bar->setFixedHeight(kButtonBarHeight);
    buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(bar);
    return page;
}

QPushButton* EditorWindow::addButton(QHBoxLayout* bar, const QString& text, const QString& objectName) {
    // The layout must already sit on a widget, as buildMessagePage() sees to: that widget becomes
    // the button's parent and owner.
    auto* button = new QPushButton(text, bar->parentWidget());
    button->setObjectName(objectName);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    bar->addWidget(button);
    return button;
}

void EditorWindow::buildRequestButtons() {
    connect(addButton(requestButtons_, QStringLiteral("1.Novo"), QStringLiteral("ButtonNovo")),
            &QPushButton::clicked, this, &EditorWindow::composeMessage);
    connect(addButton(requestButtons_, QStringLiteral("Abrir"), QStringLiteral("ButtonAbrir")),
            &QPushButton::clicked, this, &EditorWindow::openMessage);
    connect(addButton(requestButtons_, QStringLiteral("2.Salvar"), QStringLiteral("ButtonSalvar")),
            &QPushButton::clicked, this, &EditorWindow::saveMessage);
    requestButtons_->addSpacing(kButtonGap);
    connect(addButton(requestButtons_, QStringLiteral("Limpar Campos"), QStringLiteral("ButtonLimparCampos")),
            &QPushButton::clicked, this, &EditorWindow::clearFields);
    requestButtons_->addSpacing(kButtonGap);
    connect(addButton(requestButtons_, QStringLiteral("Validar"), QStringLiteral("ButtonValidar")),
            &QPushButton::clicked, this, &EditorWindow::validateMessage);
    requestButtons_->addStretch(1);
}

void EditorWindow::buildResponseButtons() {
    connect(addButton(responseButtons_, QStringLiteral("Abrir"), QStringLiteral("ButtonAbrirRetorno")),
            &QPushButton::clicked, this, &EditorWindow::openResponse);
    clearResponseButton_ = addButton(responseButtons_, QStringLiteral("Limpar Campos"),
                                     QStringLiteral("ButtonLimparCamposRetorno"));
    connect(clearResponseButton_, &QPushButton::clicked, this, &EditorWindow::clearFields);
    responseButtons_->addSpacing(kButtonGap);
    connect(addButton(responseButtons_, QStringLiteral("Validar"), QStringLiteral("ButtonValidarRetorno")),
            &QPushButton::clicked, this, &EditorWindow::validateResponse);
    responseButtons_->addStretch(1);
}

QPushButton* EditorWindow::addResponseButton(const QString& text, const QString& objectName) {
    QPushButton* button = addButton(responseButtons_, text, objectName);
    // Editors' own buttons go before "Limpar Campos".
    responseButtons_->removeWidget(button);
    // The index is looked up after the removal, on each call, so the buttons keep the order of the
    // calls: "Limpar Campos" starts at 1, the first new button takes 1 and pushes it to 2, and the
    // next one takes 2.
    responseButtons_->insertWidget(responseButtons_->indexOf(clearResponseButton_), button);
    return button;
}

QPushButton* EditorWindow::addRequestButton(const QString& text, const QString& objectName) {
    QPushButton* button = addButton(requestButtons_, text, objectName);
    // Before the stretch that closes the bar.
    requestButtons_->removeWidget(button);
    // The bar has 8 items: four buttons and two gaps up to "Validar", which is the seventh, and
    // the stretch. With the new button taken out again, count() - 1 is 7, the stretch's own place,
    // so the stretch moves to 8 and stays last. This holds only while the stretch is the final
    // item.
    requestButtons_->insertWidget(requestButtons_->count() - 1, button);
    return button;
}

// The default adds no log lines. What an editor returns here is logged after the success line,
// with `opened` false from composeMessage() and true after a file was loaded.
QStringList EditorWindow::requestReady(const xml::XmlNode& /*message*/, bool /*opened*/) {
    return {};
}

void EditorWindow::composeMessage() {
    try {
        xml::XmlNode message = newMessage();
        message.document().setEncoding(QStringLiteral("UTF-8"));
        currentMessage_ = message;
        // A new message has no file yet. With the path gone, "Validar" checks the tree in memory;
        // a path left here would make it check the former file instead.
        messageFile_.reset();
        writeMessageFields(message);
        appendLog(QStringLiteral(" - ") + texts_.messageDescription +
                  QStringLiteral(
                      " gerado com Sucesso! Clique em \"Salvar\" para gerar o arquivo XML referente a ") +
                  texts_.messageDescription + QStringLiteral("."));
        for (const QString& line : requestReady(message, false)) {
            appendLog(line);
        }
    } catch (...) {
        appendLog(QStringLiteral(" - Erro ao tentar gerar ") + texts_.messageDescription +
                  QStringLiteral("!"));
    }
}

// A cancelled dialog changes nothing, not even the tab in view. After that, every failure, a
// missing message included, ends in the same log line, since the handler does not look at the
// exception's text.
void EditorWindow::saveMessage() {
    const std::optional<QString> path = dialogs_->askSavePath(this, suggestedFileName());
    if (!path) {
        return;
    }
    try {
        pages_->setCurrentIndex(InfoPage);
        if (!currentMessage_) {
            throw xml::XmlError("there is no message to save");
        }
        const QByteArray saved = currentMessage_->document().save(*path);
        // Set only once save() has returned, so a failed save leaves the tab with its former path.
        // The preview gets the bytes that save() returned, not a second reading of the file.
        messageFile_ = *path;
        preview_->showBytes(*path, saved);
        rememberFile(*path);
        appendLog(QStringLiteral(" - Arquivo de ") + texts_.messageDescription + u'(' + *path +
                  QStringLiteral(") salvo com sucesso!"));
    } catch (...) {
        appendLog(QStringLiteral(" - Erro ao tentar Salvar GNRE!"));
    }
}

void EditorWindow::openMessage() {
    openInto(OpenTarget::Request);
}

void EditorWindow::openResponse() {
    openInto(OpenTarget::Response);
}

// The dialog comes before openPath() raises openCount_, so cancelling it leaves a load that is
// still under way to finish.
void EditorWindow::openInto(OpenTarget target) {
    const std::optional<QString> path = dialogs_->askOpenPath(this);
    if (!path) {
        return;
    }
    openPath(*path, target);
}

// The root element decides the tab. For a file loaded in the background, true means only that the
// load has begun; its failure shows up later in the log.
bool EditorWindow::openFile(const QString& path) {
    return openPath(path, OpenTarget::ByRoot);
}

bool EditorWindow::openPath(const QString& path, OpenTarget target) {
    ++openCount_;  // a load still under way is superseded
    // The superseded load's callback returns early without touching busy_, so its begin() is
    // paired with an end() here. Without this the count would never fall back to 0 and the status
    // bar would stay.
    if (loadUnderWay_) {
        loadUnderWay_ = false;
        busy_.end();
    }
    pages_->setCurrentIndex(InfoPage);
    const qint64 size = QFileInfo(path).size();
    // Files outside this range are handled at once. That includes a missing file, for which
    // QFileInfo gives size 0, and one above the limit, so that their failures are logged before
    // the call returns.
    if (size >= kBackgroundLoadSize && size <= xml::kLargestOpenedFile) {
        loadInBackground(path, size, target);
        return true;
    }
    return applyLoaded(xml::LoadXmlFile(path, XmlPreview::kShownTextLimit, shapeFor(target)), target);
}

// shapeFor() copies this setting on each open, so a change affects later opens and not a load
// already running.
void EditorWindow::deferRequestContent(gnre_xml::DeferredElements elements) {
    requestDeferred_ = std::move(elements);
}

// A response is only read, never saved: its tree leaves out the blanks between elements, a third
// of the nodes of an indented file. A request keeps them, so that saving it as opened writes it as
// it was laid out, and leaves out what the editor defers.
xml::ShapeForRoot EditorWindow::shapeFor(OpenTarget target) const {
    // The function returned holds copies of what it needs, so a worker can call it without reading
    // the window. The choice waits for the root name because ByRoot cannot be settled earlier. The
    // test must agree with opensAsResponse(), or a file would be parsed in one tab's shape and
    // shown in the other.
    return
        [target, responseRoot = texts_.responseRoot, deferred = requestDeferred_](const QString& rootName) {
            const bool response =
                target == OpenTarget::Response ||
                (target == OpenTarget::ByRoot && !responseRoot.isEmpty() && rootName == responseRoot);
            return response ? xml::TreeShape{gnre_xml::XmlBlanks::Dropped, std::nullopt}
                            : xml::TreeShape{gnre_xml::XmlBlanks::Kept, deferred};
        };
}

// The file loaded and, when its root bound, the tab's grids filled in copies (or why the fill
// failed), and the preview's text.
struct EditorWindow::BackgroundLoad {
    xml::LoadedXmlFile file;
    std::shared_ptr<const DetachedGridRows> rows;
    // Also null when the file itself failed to load; that failure is in `file`, and the worker
    // returns before any fill.
    std::exception_ptr fillFailure;
    QString previewText;
};

void EditorWindow::loadInBackground(const QString& path, qint64 size, OpenTarget target) {
    const quint64 open = openCount_;
    loadUnderWay_ = true;
    busy_.begin(QStringLiteral("Carregando o arquivo %1 (%2 MB)... A janela continua disponível.")
                    .arg(QDir::toNativeSeparators(path), Megabytes(size)));
    // The worker fills copies of the grids, taken now on the window's thread, through fills that
    // reach nothing else of the window; the window then writes back what they wrote.
    auto rows = std::make_shared<const DetachedGridRows>(findChildren<KeyValueGrid*>());
    const GridFill fillRequest = requestFill(*rows);
    const GridFill fillResponse = responseFill(*rows);
    // The roots are copied here so that the worker does not read texts_ while the window's thread
    // runs on.
    const QString requestRoot = texts_.requestRoot;
    const QString responseRoot = texts_.responseRoot;
    const xml::ShapeForRoot shape = shapeFor(target);
    auto loaded = [this, open, target](BackgroundLoad load) {
        // Say this load took number 1 and the user opened another file, which made openCount_ 2: 1
        // != 2, so the late result is dropped before it reaches grids, preview or log. openPath()
        // has already ended its busy status.
        if (open != openCount_) {
            return;
        }
        busy_.say(QStringLiteral("Preenchendo as grades e a pré-visualização..."));
        applyLoaded(load.file, target, &load);
        loadUnderWay_ = false;
        busy_.end();
    };
    runInBackground(
        this,
        [=] {
            BackgroundLoad load{xml::LoadXmlFile(path, XmlPreview::kShownTextLimit, shape), rows, nullptr,
                                QString()};
            if (load.file.failure) {
                return load;
            }
            load.previewText = XmlPreview::PreparedText(std::move(load.file.readable));
            // From here on the preview uses previewText alone, so the raw text need not be kept
            // until the window takes over.
            load.file.readable = {};
            const bool response = opensAsResponse(target, load.file, responseRoot);
            try {
                const xml::XmlNode root =
                    xml::XmlNode::BindRoot(load.file.document, response ? responseRoot : requestRoot);
                (response ? fillResponse : fillRequest)(root);
            } catch (...) {
                load.fillFailure = std::current_exception();  // the window binds again and reports it
            }
            ReturnFreedMemory();  // before the window lays out what the load made
            return load;
        },
        std::move(loaded));
}

bool EditorWindow::opensAsResponse(OpenTarget target, const xml::LoadedXmlFile& loaded,
                                   const QString& responseRoot) {
    if (target == OpenTarget::ByRoot) {
        // An empty responseRoot makes every ByRoot file a request. Without the first test, a
        // document with an empty root name would match it.
        return !responseRoot.isEmpty() && loaded.rootName() == responseRoot;
    }
    return target == OpenTarget::Response;
}

// The last step of both ways to load, on the window's thread. `background` is null when the file
// was loaded right here and the grids are still to be filled; otherwise a worker has filled copies
// of them. ByRoot is settled first, by a second call with a definite target, and the view moves to
// the message's tab only on success; after a failure the information tab stays in view with the
// log.
bool EditorWindow::applyLoaded(const xml::LoadedXmlFile& loaded, OpenTarget target,
                               const BackgroundLoad* background) {
    if (target == OpenTarget::ByRoot) {
        const bool response = opensAsResponse(target, loaded, texts_.responseRoot);
        const bool opened =
            applyLoaded(loaded, response ? OpenTarget::Response : OpenTarget::Request, background);
        if (opened) {
            pages_->setCurrentIndex(response ? ResponsePage : RequestPage);
        }
        return opened;
    }
    const bool request = target == OpenTarget::Request;
    // From here on the method works on one tab's pair through these references; the other tab's
    // tree and file are left alone.
    std::optional<xml::XmlNode>& current = request ? currentMessage_ : currentResponse_;
    std::optional<QString>& file = request ? messageFile_ : responseFile_;
    const QString failed =
        QStringLiteral(" - Erro ao tentar carregar arquivo de ") + texts_.messageDescription;
    // Once a response is bound, the editor hears of it however the fill ends.
    struct TellBound {
        EditorWindow* window = nullptr;
        ~TellBound() {
            if (window != nullptr) {
                window->responseBound();
            }
        }
    } tellBound;
    try {
        // Throws the load's own failure, if any, before the tab's file or tree is touched. The
        // handlers below rely on this when they decide what the tab keeps.
        const std::shared_ptr<xml::XmlDocument>& document = loaded.documentOrThrow();
        // Even a file that fails to bind or fill is the one "Validar" explains next.
        file = loaded.path;
        current = xml::XmlNode::BindRoot(document, request ? texts_.requestRoot : texts_.responseRoot);
        if (!request) {
            tellBound.window = this;
        }
        if (background == nullptr) {
            (request ? requestFill(GridRows::Themselves()) : responseFill(GridRows::Themselves()))(*current);
            preview_->showPrepared(loaded.path, XmlPreview::PreparedText(loaded.readable));
        } else {
            // The copies go into the real grids before any fill failure is thrown again; in the
            // other order a failed fill would leave the old values in view beside the new
            // document.
            background->rows->writeBack();  // as far as the fill got, as a fill here would have left them
            if (background->fillFailure) {
                std::rethrow_exception(background->fillFailure);
            }
            preview_->showPrepared(loaded.path, background->previewText);
        }
        rememberFile(loaded.path);
        appendLog(QStringLiteral(" - Arquivo de ") + texts_.messageDescription +
                  QStringLiteral(" carregado com sucesso!"));
        if (request) {
            for (const QString& line : requestReady(*current, true)) {
                appendLog(line);
            }
        }
        return true;
    } catch (const xml::FileTooLarge& tooLarge) {
        // Nothing was read: the tab keeps its document and its file.
        appendLog(failed +
                  QStringLiteral("! O arquivo tem %1 MB, mais que o limite de %2 MB dos editores, e não foi "
                                 "aberto; nenhuma mensagem da GNRE chega a esse tamanho (o serviço recusa "
                                 "lotes acima de 600 KB).")
                      .arg(Megabytes(tooLarge.size()), Megabytes(xml::kLargestOpenedFile)));
    } catch (const xml::NotARegularFile&) {
        // Nothing was read: the tab keeps its document and its file.
        appendLog(failed +
                  QStringLiteral("! O caminho escolhido não é um arquivo comum (é um pipe, um dispositivo "
                                 "ou uma pasta) e não foi aberto; escolha o arquivo XML da mensagem."));
    } catch (const xml::DoctypeRefused&) {
        // The new path is kept although the file was refused: validateTab() prefers a path to a
        // tree, so "Validar" reads this very file.
        file = loaded.path;
        appendLog(failed +
                  QStringLiteral("! O arquivo tem uma declaração DOCTYPE, que as mensagens da GNRE não "
                                 "usam, e foi recusado."));
    } catch (...) {
        file = loaded.path;
        appendLog(failed + QStringLiteral("! Selecione a opção \"Validar\" para mais informações"));
    }
    return false;
}

// Counted apart from busy_, whose count also holds loads and validations, so that
// endBackgroundWork() can tell whether one of the editor's own begins is still open.
void EditorWindow::beginBackgroundWork(const QString& status) {
    ++editorWorkUnderWay_;
    busy_.begin(status);
}

void EditorWindow::endBackgroundWork() {
    if (editorWorkUnderWay_ > 0) {  // an end without its begin leaves the loads' status alone
        --editorWorkUnderWay_;
        busy_.end();
    }
}

void EditorWindow::validateMessage() {
    validateTab(messageFile_, currentMessage_);
}

void EditorWindow::validateResponse() {
    validateTab(responseFile_, currentResponse_);
}

// What "Validar" found in some bytes, or why it could not validate them. Touches no widget.
struct EditorWindow::Validation {
    std::optional<validation::ValidationReport> report;
    QString failure;  // no schema installed, or one that does not load
};

EditorWindow::Validation EditorWindow::Validate(const QByteArray& bytes) {
    try {
        // The view points into `bytes` without copying, so the array must outlive the call.
        return {validation::validateMessage(std::string_view(bytes.constData(), bytes.size()),
                                            validation::SchemaSource::installed()),
                QString()};
    } catch (const std::exception& failure) {
        // The exception becomes text here, so a missing schema can be logged from either thread
        // and is not mistaken for a file that could not be read.
        return {std::nullopt, QString::fromStdString(failure.what())};
    }
}

// The file wins over the tree: with a path known, the bytes on disk are checked, not what is held
// in memory. The tree serves only for a message composed and not yet saved.
void EditorWindow::validateTab(const std::optional<QString>& file,
                               const std::optional<xml::XmlNode>& current) {
    pages_->setCurrentIndex(InfoPage);
    if (!file && !current) {
        appendLog(QStringLiteral(
            " - Validar: nenhuma mensagem nesta aba; gere, abra ou salve uma antes de validar"));
        return;
    }
    if (!file) {
        logValidation(Validate(current->document().toBytes()),
                      QStringLiteral("mensagem gerada (ainda não salva)"));
        return;
    }
    const QString what = QStringLiteral("arquivo ") + *file;
    const qint64 size = QFileInfo(*file).size();
    if (size < kBackgroundLoadSize) {
        try {
            logValidation(Validate(xml::ReadUserFile(*file)), what);
        } catch (const xml::XmlError&) {
            appendLog(QStringLiteral(" - Validar: não foi possível ler o arquivo ") + *file);
        }
        return;
    }
    // A large file is read and validated on a worker, as a large file is opened.
    ++validationsUnderWay_;
    busy_.begin(QStringLiteral("Validando o arquivo %1 (%2 MB)... A janela continua disponível.")
                    .arg(QDir::toNativeSeparators(*file), Megabytes(size)));
    // The path is copied into both closures because `file` refers to the tab's own member, which
    // another open or a new message may change while the worker runs. Unlike loads, validations do
    // not supersede one another: each logs its result when it is done.
    auto validated = [this, what, path = *file](const std::optional<Validation>& validation) {
        --validationsUnderWay_;
        if (validation) {
            logValidation(*validation, what);
        } else {
            appendLog(QStringLiteral(" - Validar: não foi possível ler o arquivo ") + path);
        }
        busy_.end();
    };
    runInBackground(
        this,
        [path = *file]() -> std::optional<Validation> {
            // An empty result stands for a file that could not be read; a failed validation comes
            // back as a Validation with its failure text. The callback logs the two differently.
            try {
                return Validate(xml::ReadUserFile(path));
            } catch (const xml::XmlError&) {
                return std::nullopt;
            }
        },
        std::move(validated));
}

void EditorWindow::logValidation(const Validation& validation, const QString& what) {
    if (!validation.report) {
        // Split so that each line of a longer failure text gets its own timestamp and prefix in
        // the log.
        for (const QString& line : validation.failure.split(u'\n')) {
            appendLog(QStringLiteral(" - Validar: ") + line);
        }
        return;
    }
    const validation::ValidationReport& report = *validation.report;
    for (const auto& finding : report.findings) {
        appendLog(QStringLiteral(" - ") + QString::fromStdString(validation::describeFinding(finding)));
    }
    // The report may list only part of what was found; the rest is known by number alone.
    if (report.omittedFindings > 0) {
        appendLog(QStringLiteral(" - ... e mais %1 problemas").arg(report.omittedFindings));
    }
    QString schema;
    if (report.schema && !report.schemaFile.empty()) {
        schema = QStringLiteral(" (") + QString::fromStdString(report.schema->message) +
                 QStringLiteral(", esquema ") +
                 QString::fromStdString(report.schemaFile.filename().string()) +
                 (report.packageVersion.empty()
                      ? QString()
                      : QStringLiteral(", pacote ") + QString::fromStdString(report.packageVersion)) +
                 u')';
    }
    // The total counts unlisted findings too: 50 listed and 7 omitted give "57 problemas". The
    // cast-free sum is also what picks the singular for exactly 1.
    const auto count = report.findings.size() + report.omittedFindings;
    const QString outcome = report.valid() ? QStringLiteral("sem problemas")
                            : count == 1   ? QStringLiteral("1 problema")
                                           : QStringLiteral("%1 problemas").arg(count);
    appendLog(QStringLiteral(" - Validar ") + what + QStringLiteral(": ") + outcome + schema);
}

// Both "Limpar Campos" buttons come here, so the grids of both tabs are reset together and the
// request tab comes into view. Values become "0", not empty. The method itself leaves the bound
// trees and the file paths as they are.
void EditorWindow::clearFields() {
    pages_->setCurrentIndex(RequestPage);
    for (KeyValueGrid* grid : findChildren<KeyValueGrid*>()) {
        for (const QString& key : grid->keys()) {
            grid->setValue(key, QStringLiteral("0"));
        }
    }
}

}  // namespace kestrel::editor
