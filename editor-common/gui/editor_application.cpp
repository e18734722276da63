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
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

int RunEditor(int& argc, char** argv, const QString& programName, const QString& description,
              const std::function<std::unique_ptr<EditorWindow>()>& makeWindow) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(programName);
    QApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    QApplication::setWindowIcon(
        QIcon::fromTheme(programName, QIcon(QStringLiteral(":/icons/icons/%1.svg").arg(programName))));
    UseEditorLocale();
    InstallPortugueseQtTexts(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("arquivo"),
        QStringLiteral("Arquivo XML a abrir: a mensagem ou a resposta, cada uma na sua aba"),
        QStringLiteral("[arquivo]"));
    parser.process(app);  // --help and --version print and end the program here

    std::unique_ptr<EditorWindow> window = makeWindow();
    window->showMaximized();
    if (!parser.positionalArguments().isEmpty()) {
        window->openFile(parser.positionalArguments().constFirst());
    }
    return QApplication::exec();
}

}  // namespace kestrel::editor
