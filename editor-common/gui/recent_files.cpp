/*
 * Keeps a capped list of distinct paths and builds its menu afresh at a right click, so the
 * entries need no updating between clicks.
 */
#include "gui/recent_files.h"

#include <QMenu>
#include <QPushButton>

namespace kestrel::editor {

void RecentFiles::remember(const QString& path) {
    // Taking out the old entry first keeps paths unique: with a, b, c held, remembering c gives c,
    // a, b.
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > kCapacity) {
        paths_.removeLast();
    }
}

void attachRecentFilesMenu(QPushButton* button, const RecentFiles& files,
                           std::function<void(const QString&)> open) {
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list is captured by reference and must outlive the button, whose destruction ends this
    // connection.
    QObject::connect(
        button, &QPushButton::customContextMenuRequested, button,
        [button, &files, open = std::move(open)](const QPoint& where) {
            QMenu menu(button);
            menu.addSection(QStringLiteral("Arquivos recentes"));
            if (files.paths().isEmpty()) {
                menu.addAction(QStringLiteral("(nenhum arquivo aberto ou salvo ainda)"))->setEnabled(false);
            }
            for (const QString& path : files.paths()) {
                // The entry holds its own copy of path, so open may change the list.
                QObject::connect(menu.addAction(path), &QAction::triggered, button,
                                 [open, path] { open(path); });
            }
            menu.exec(button->mapToGlobal(where));
        });
}

}  // namespace kestrel::editor
