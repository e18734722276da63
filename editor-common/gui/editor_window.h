#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "gui/busy_status.h"
#include "gui/grid_rows.h"
#include "gui/recent_files.h"
#include "xml/xml_file_load.h"
#include "xml/xml_node.h"

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kestrel::editor {

class FileDialogs;
class XmlPreview;
class KeyValueGrid;

// What names one editor in its window and log lines.
struct EditorTexts {
    QString windowTitle;
    QString requestTabCaption;
    QString responseTabCaption;
    // Names the request message in every log line.
    QString messageDescription;
    // Root elements of the request and response messages ("TLote_GNRE", "TRetLote_GNRE"): a file
    // given on the command line opens on the tab of its root.
    QString requestRoot;
    QString responseRoot;
};

// The window shared by the editors: four tabs ("Informações", request,
// response, "Como Comprar?"), the request and response button bars, the log,
// the preview, CurrentMessage and CurrentResponse, and the actions' frames
// (dialogs, tab switches, preview, log lines, failure guard). An editor
// derives from it, puts its grids into requestArea()/responseArea() and
// supplies the message-specific steps below.
class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    enum Page { InfoPage = 0, RequestPage = 1, ResponsePage = 2, AboutPage = 3 };

    explicit EditorWindow(EditorTexts texts, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Replaces the file dialogs (tests script them).
    void setFileDialogs(std::shared_ptr<FileDialogs> dialogs);

    const QString& messageDescription() const { return texts_.messageDescription; }
    const std::optional<xml::XmlNode>& currentMessage() const { return currentMessage_; }
    const std::optional<xml::XmlNode>& currentResponse() const { return currentResponse_; }
    XmlPreview* preview() const;
    QTabWidget* pageControl() const { return pages_; }

    void appendLog(const QString& text);

    // Opens a file given on the command line: a response file (by its root element) into the
    // response grids, anything else into the request grids, as the tab's "Abrir" does, then
    // shows that tab. Returns whether it opened, or for a file loaded in the background
    // (below) whether the load started.
    bool openFile(const QString& path);

    // Files of kBackgroundLoadSize bytes or more are read, parsed, made readable and filled into
    // copies of the grids on a worker thread while the window stays responsive and shows a
    // progress bar and a status line; the grids, the preview and the log line follow when the
    // work is done. A later open supersedes a load still under way, whose result is then dropped.
    static constexpr qint64 kBackgroundLoadSize = 1024 * 1024;
    // Whether a file is being loaded in the background.
    bool isLoading() const { return loadUnderWay_; }
    // Whether "Validar" is still at work on a file of kBackgroundLoadSize bytes or more, which it
    // reads and validates on a worker thread, showing the same status line and busy bar.
    bool isValidating() const { return validationsUnderWay_ > 0; }

    // Files opened or saved while the program runs, the latest first (at most 8; the editors keep no
    // settings file). A right click on "Abrir" lists them; openRecentFile opens one as that tab's
    // "Abrir" would.
    const QStringList& recentFiles() const { return recentFiles_.paths(); }
    void openRecentFile(const QString& path, Page tab);

public slots:
    void composeMessage();    // "1.Novo"
    void saveMessage();       // "2.Salvar"
    void openMessage();       // "Abrir" on the request tab
    void openResponse();      // "Abrir" on the response tab
    void clearFields();       // "Limpar Campos" on either tab
    void validateMessage();   // "Validar" on the request tab
    void validateResponse();  // "Validar" on the response tab

protected:
    // Where each editor lays out its grids, above the tab's button bar.
    QVBoxLayout* requestArea() const { return requestArea_; }
    QVBoxLayout* responseArea() const { return responseArea_; }
    // Adds a response-tab button before "Limpar Campos".
    QPushButton* addResponseButton(const QString& text, const QString& objectName);
    // Adds a request-tab button after "Validar".
    QPushButton* addRequestButton(const QString& text, const QString& objectName);
    FileDialogs& fileDialogs() const { return *dialogs_; }
    // The elements of an opened request whose content its tree leaves out until the editor reads
    // them (xml::ContentInTree): an editor that reads a large message a part at a time sets it up
    // in its constructor. The document then saves as the bytes it was opened from.
    void deferRequestContent(gnre_xml::DeferredElements elements);
    // An editor's own work on a worker (runInBackground): the status line and busy bar show
    // `status` from begin until its end; loads and validations under way keep them as they do.
    void beginBackgroundWork(const QString& status);
    void endBackgroundWork();

    // A new, empty request document; the frame sets its encoding to "UTF-8"
    // and makes it CurrentMessage before writeMessageFields runs.
    virtual xml::XmlNode newMessage() = 0;
    // Writes the grids into `message` (sanitizing each row). Throwing ends
    // compose with its error line; what was written stays.
    virtual void writeMessageFields(xml::XmlNode& message) = 0;
    // The fills of the grids from an opened request (CurrentMessage) or response
    // (CurrentResponse) whose root the frame has bound (EditorTexts' requestRoot and
    // responseRoot), each grid reached through `rows` (see GridFill: for a large file the fill
    // runs on a worker).
    virtual GridFill requestFill(const GridRows& rows) = 0;
    virtual GridFill responseFill(const GridRows& rows) = 0;
    // The name preset in the save dialog.
    virtual QString suggestedFileName() const = 0;
    // Further log lines once "1.Novo" or the request tab's "Abrir" (`opened`) has succeeded and logged
    // its line, for the message as it now stands (CurrentMessage); called on the window's thread. An
    // editor that holds more of a message than its grids show takes an opened message up here.
    // None by default.
    virtual QStringList requestReady(const xml::XmlNode& message, bool opened);
    // Called on the window's thread once an opened file has become CurrentResponse, after its
    // grids were filled (or the fill failed part way), so that an editor can show what its grids
    // do not hold. Does nothing by default; must not throw.
    virtual void responseBound() {}

private:
    void addShortcuts();
    void addRecentFilesMenu(const QString& buttonName, Page tab);
    void rememberFile(const QString& path);
    QWidget* buildMessagePage(const QString& objectName, QVBoxLayout*& area, QHBoxLayout*& buttons);
    QPushButton* addButton(QHBoxLayout* bar, const QString& text, const QString& objectName);
    void buildRequestButtons();
    void buildResponseButtons();
    // Which tab an opened file goes to; ByRoot picks it by the root element and shows it.
    enum class OpenTarget { Request, Response, ByRoot };
    // Whether a file opened for `target` goes to the response tab.
    static bool opensAsResponse(OpenTarget target, const xml::LoadedXmlFile& loaded,
                                const QString& responseRoot);
    // The tree an open for `target` makes, by the file's root element.
    xml::ShapeForRoot shapeFor(OpenTarget target) const;
    // What a worker made of a large file beyond loading it (defined with the load).
    struct BackgroundLoad;
    // The open frame: dialog, tab 0, then the file loaded now or in the background.
    void openInto(OpenTarget target);
    bool openPath(const QString& path, OpenTarget target);
    void loadInBackground(const QString& path, qint64 size, OpenTarget target);
    // Binds the loaded document (it becomes CurrentMessage or CurrentResponse), fills the grids
    // (or writes back what the worker of a `background` load filled), shows the preview and logs.
    bool applyLoaded(const xml::LoadedXmlFile& loaded, OpenTarget target,
                     const BackgroundLoad* background = nullptr);
    // The "Validar" frame: the tab's file (the last one opened, tried or saved) when the
    // tab's document came from it, else the document as it stands; one log line per finding.
    void validateTab(const std::optional<QString>& file, const std::optional<xml::XmlNode>& current);
    // What "Validar" found in some bytes, or why it could not check them; made on any thread.
    struct Validation;
    static Validation Validate(const QByteArray& bytes);
    // One log line per finding, then the outcome for `what` ("arquivo ...", "mensagem gerada ...").
    void logValidation(const Validation& validation, const QString& what);

    EditorTexts texts_;
    std::shared_ptr<FileDialogs> dialogs_;
    QTabWidget* pages_ = nullptr;
    XmlPreview* preview_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QVBoxLayout* requestArea_ = nullptr;
    QVBoxLayout* responseArea_ = nullptr;
    QHBoxLayout* requestButtons_ = nullptr;
    QHBoxLayout* responseButtons_ = nullptr;
    std::optional<gnre_xml::DeferredElements> requestDeferred_;
    std::optional<xml::XmlNode> currentMessage_;
    std::optional<xml::XmlNode> currentResponse_;
    RecentFiles recentFiles_;
    // The file behind each tab's document: the last file saved, opened or tried; none
    // after "1.Novo" until the message is saved.
    std::optional<QString> messageFile_;
    std::optional<QString> responseFile_;
    QPushButton* clearResponseButton_ = nullptr;
    // Counts opens, so the result of a background load superseded by a later open is dropped.
    quint64 openCount_ = 0;
    bool loadUnderWay_ = false;
    int validationsUnderWay_ = 0;
    int editorWorkUnderWay_ = 0;
    // The status line and busy bar of the loads, validations and editor's work under way on workers.
    BusyStatus busy_{*this};
};

}  // namespace kestrel::editor
