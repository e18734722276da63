// The files an editor opened or saved last, newest first, and the "Arquivos recentes" menu a right
// click on an open button shows. Kept for the session only.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;

namespace kestrel::editor {

class RecentFiles {
public:
    static constexpr int kCapacity = 8;

    // Moves path to the front (once), dropping the oldest beyond kCapacity.
    void remember(const QString& path);
    const QStringList& paths() const { return paths_; }

private:
    QStringList paths_;
};

// A right click on button lists files (as they are when the menu opens); choosing one calls open.
void attachRecentFilesMenu(QPushButton* button, const RecentFiles& files,
                           std::function<void(const QString&)> open);

}  // namespace kestrel::editor
