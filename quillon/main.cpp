#include <QApplication>

#include "gui/editor_locale.h"
#include "gui/quillon_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrel::editor::UseEditorLocale();
    kestrel::quillon::QuillonWindow window;
    window.showMaximized();
    return app.exec();
}
