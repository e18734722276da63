#pragma once

// A page of a page control holding one widget above another, edge to edge, each taking its
// stretch share of the height (0: its own height).

#include <QVBoxLayout>
#include <QWidget>

namespace kestrel::editor {

inline QWidget* StackedTab(QWidget* top, int topStretch, QWidget* bottom, int bottomStretch,
                           QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top, topStretch);
    if (bottom != nullptr) {
        layout->addWidget(bottom, bottomStretch);
    }
    return tab;
}

}  // namespace kestrel::editor
