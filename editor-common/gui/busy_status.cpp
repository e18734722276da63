/*
 * Counts the work under way and shows or hides the window's status bar by that count, reusing the
 * label and the bar made by the first begin().
 */
#include "gui/busy_status.h"

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>

namespace kestrel::editor {

void BusyStatus::begin(const QString& text) {
    ++underWay_;
    QStatusBar* bar = window_.statusBar();
    if (text_ == nullptr) {
        text_ = new QLabel(bar);
        text_->setObjectName(QStringLiteral("LabelCarregando"));
        bar_ = new QProgressBar(bar);
        bar_->setObjectName(QStringLiteral("ProgressCarregando"));
        bar_->setRange(0, 0);  // busy: the work tells no progress
        bar_->setMaximumWidth(200);
        bar->addWidget(text_, 1);
        bar->addPermanentWidget(bar_);
    }
    text_->setText(text);
    text_->show();
    bar_->show();
    bar->show();
}

void BusyStatus::say(const QString& text) {
    if (text_ != nullptr) {
        text_->setText(text);
        window_.statusBar()->repaint();
    }
}

void BusyStatus::end() {
    // Two begins need two ends: the count goes 2, 1, 0 and the bar hides at 0. A further end()
    // changes nothing.
    if (underWay_ > 0 && --underWay_ == 0) {
        window_.statusBar()->hide();
    }
}

}  // namespace kestrel::editor
