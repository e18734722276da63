/*
 * Starts an editor program and runs it until its window closes. Requests for help or version text
 * take a short path on a QCoreApplication; other starts build a QApplication, set locale and
 * translations, create the window and enter the event loop. Both paths share the option parser.
 */
#include "gui/editor_application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include "gui/editor_locale.h"
#include "gui/editor_window.h"

namespace kestrel::editor {

bool InstallPortugueseQtTexts(QCoreApplication& app) {
    // The application owns the translator, which has to outlive this call to keep serving texts;
    // one that fails to load is deleted at once.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {

// The options every editor takes; process() prints --help and --version and ends the program.
void ParseOptions(QCommandLineParser& parser, QCoreApplication& app, const QString& description) {
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("arquivo"),
        QStringLiteral("Arquivo XML a abrir: a mensagem ou a resposta, cada uma na sua aba"),
        QStringLiteral("[arquivo]"));
    parser.process(app);
}

// Looks at the raw arguments because the kind of application object must be chosen before the
// parser can run.
bool AsksOnlyForText(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h" || argument == "--help-all" || argument == "--version" ||
            argument == "-v") {
            return true;
        }
    }
    return false;
}

}  // namespace

int RunEditor(int& argc, char** argv, const QString& programName, const QString& description,
              const std::function<std::unique_ptr<EditorWindow>()>& makeWindow) {
    QCoreApplication::setApplicationName(programName);
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    if (AsksOnlyForText(argc, argv)) {
        // --help and --version need no display: answered without a window system.
        QCoreApplication core(argc, argv);
        InstallPortugueseQtTexts(core);
        QCommandLineParser parser;
        ParseOptions(parser, core, description);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setWindowIcon(
        QIcon::fromTheme(programName, QIcon(QStringLiteral(":/icons/icons/%1.svg").arg(programName))));
    // Set before the window is built, so that each default QLocale() made from here on follows it.
    UseEditorLocale();
    InstallPortugueseQtTexts(app);

    QCommandLineParser parser;
    ParseOptions(parser, app, description);

    std::unique_ptr<EditorWindow> window = makeWindow();
    window->showMaximized();
    // The file is opened after the window is shown; a large one loads on a worker, whose result
    // arrives once exec() runs the event loop.
    if (!parser.positionalArguments().isEmpty()) {
        window->openFile(parser.positionalArguments().constFirst());
    }
    return QApplication::exec();
}

}  // namespace kestrel::editor
