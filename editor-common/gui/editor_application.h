#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace kestrel::editor {

class EditorWindow;

// Runs one editor program: Qt's own texts (dialogs, context menus) in Portuguese, the regional
// settings, --help and --version, and a file named on the command line opened on its tab.
// Returns the program's exit code.
int RunEditor(int& argc, char** argv, const QString& programName, const QString& description,
              const std::function<std::unique_ptr<EditorWindow>()>& makeWindow);

}  // namespace kestrel::editor
