#pragma once

// A tab widget named as its form control (PageControl1, ...), so tests and scripts find it.

#include <QString>
#include <QTabWidget>

namespace kestrel::editor {

inline QTabWidget* NewPageControl(const QString& objectName, QWidget* parent) {
    auto* pages = new QTabWidget(parent);
    pages->setObjectName(objectName);
    return pages;
}

}  // namespace kestrel::editor
