#include <QApplication>

#include "gui/editor_locale.h"
#include "gui/tessera_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    kestrel::editor::UseEditorLocale();
    kestrel::tessera::TesseraWindow window;
    window.showMaximized();
    return app.exec();
}
