#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kestrel::editor {

// The editors' file dialogs. An empty answer means the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Save dialog for XML files, preset with `suggestedName`.
    virtual std::optional<QString> askSavePath(QWidget* parent, const QString& suggestedName) = 0;
    // Open dialog for an existing file.
    virtual std::optional<QString> askOpenPath(QWidget* parent) = 0;
    // Open dialog for one or more existing files; empty when cancelled. By default the one file
    // of askOpenPath.
    virtual QStringList askOpenPaths(QWidget* parent);
    // A folder to write files into, under the dialog title `title`.
    virtual std::optional<QString> askFolder(QWidget* parent, const QString& title) = 0;
};

// Qt's own dialogs. The save dialog adds ".xml" when the name has no
// extension and filters "Arquivos XML (*.xml)"; the open dialog shows XML
// files first ("Todos os arquivos" shows the rest). All three start in the folder
// of the last file chosen while the program runs, the home folder at first.
class QtFileDialogs : public FileDialogs {
public:
    std::optional<QString> askSavePath(QWidget* parent, const QString& suggestedName) override;
    std::optional<QString> askOpenPath(QWidget* parent) override;
    QStringList askOpenPaths(QWidget* parent) override;
    std::optional<QString> askFolder(QWidget* parent, const QString& title) override;
};

}  // namespace kestrel::editor
