#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>

namespace kestrel::editor {

class EditorWindow;

// Installs Qt's own Portuguese texts (Debian: qt6-translations-l10n) on `app`; false when they
// are not installed, and Qt's texts stay in English.
bool InstallPortugueseQtTexts(QCoreApplication& app);

// Runs one editor program: Qt's own texts (dialogs, context menus) in Portuguese, the regional
// settings, --help and --version, and a file named on the command line opened on its tab.
// Returns the program's exit code.
int RunEditor(int& argc, char** argv, const QString& programName, const QString& description,
              const std::function<std::unique_ptr<EditorWindow>()>& makeWindow);

}  // namespace kestrel::editor
