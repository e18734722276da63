/*
 * Runs Qt's modal file dialogs and turns their outcome into optional paths or a list, empty when
 * the user cancels. Each dialog is set up first, starting in one remembered folder, and only then
 * executed. An accepted choice updates that folder for the next dialog of any kind; a cancelled
 * one leaves it as it was.
 */
#include "gui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kestrel::editor {

namespace {

// The folder of the last file chosen in either dialog, while the program runs (the editors keep
// no settings file).
QString& LastFolder() {
    // Initialised on the first call only; callers change it by assigning through the returned
    // reference.
    static QString folder = QDir::homePath();
    return folder;
}

// Expects a fully configured dialog, since it blocks in exec. Acceptance without a selected file
// counts as cancelling.
std::optional<QString> ChosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    // Drops the file name: "/home/ana/notas/lote.xml" leaves "/home/ana/notas".
    LastFolder() = QFileInfo(chosen).absolutePath();
    return chosen;
}

// An open dialog for one file or several, XML files first.
void PrepareOpenDialog(QFileDialog& dialog, QFileDialog::FileMode mode) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setNameFilters(
        {QStringLiteral("Arquivos XML (*.xml *.XML)"), QStringLiteral("Todos os arquivos (*)")});
    dialog.setDirectory(LastFolder());
}

}  // namespace

std::optional<QString> QtFileDialogs::askSavePath(QWidget* parent, const QString& suggestedName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setNameFilter(QStringLiteral("Arquivos XML (*.xml)"));
    dialog.setDirectory(LastFolder());
    dialog.selectFile(suggestedName);
    return ChosenFile(dialog);
}

std::optional<QString> QtFileDialogs::askOpenPath(QWidget* parent) {
    QFileDialog dialog(parent);
    PrepareOpenDialog(dialog, QFileDialog::ExistingFile);
    return ChosenFile(dialog);
}

QStringList FileDialogs::askOpenPaths(QWidget* parent) {
    const std::optional<QString> path = askOpenPath(parent);
    return path ? QStringList{*path} : QStringList{};
}

QStringList QtFileDialogs::askOpenPaths(QWidget* parent) {
    QFileDialog dialog(parent);
    PrepareOpenDialog(dialog, QFileDialog::ExistingFiles);
    // ChosenFile would return just the first path, so the multiple selection is handled here.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    LastFolder() = QFileInfo(dialog.selectedFiles().constFirst()).absolutePath();
    return dialog.selectedFiles();
}

std::optional<QString> QtFileDialogs::askFolder(QWidget* parent, const QString& title) {
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, LastFolder());
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    // Stored whole, because absolutePath of a folder would give its parent.
    LastFolder() = chosen;
    return chosen;
}

}  // namespace kestrel::editor
