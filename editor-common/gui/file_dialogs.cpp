#include "gui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

namespace kestrel::editor {

namespace {

std::optional<QString> ChosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> QtFileDialogs::askSavePath(QWidget* parent, const QString& suggestedName) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.setNameFilter(QStringLiteral("Arquivos XML (*.xml)"));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(suggestedName);
    return ChosenFile(dialog);
}

std::optional<QString> QtFileDialogs::askOpenPath(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return ChosenFile(dialog);
}

}  // namespace kestrel::editor
