#include <QApplication>

#include "gui/editor_locale.h"
#include "gui/marimba_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrel::editor::UseEditorLocale();
    kestrel::marimba::MarimbaWindow window;
    window.showMaximized();
    return app.exec();
}
