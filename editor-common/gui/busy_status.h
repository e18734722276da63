// The status line and busy bar of a window while work runs on its workers (a large file being
// opened or validated): shown with the text of the latest work begun, kept while any work is under
// way, hidden when the last one ends. The widgets are made on first use, in the window's status
// bar, so a window that never waits shows no status bar.
#pragma once

#include <QString>

class QLabel;
class QMainWindow;
class QProgressBar;

namespace kestrel::editor {

class BusyStatus {
public:
    explicit BusyStatus(QMainWindow& window) : window_(window) {}

    // One more work under way; the line now says `text`.
    void begin(const QString& text);
    // The line now says `text`, painted at once: the window's thread is about to be busy.
    void say(const QString& text);
    // One work less; with none left, the status bar is hidden.
    void end();
    int underWay() const { return underWay_; }

private:
    QMainWindow& window_;
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    int underWay_ = 0;
};

}  // namespace kestrel::editor
