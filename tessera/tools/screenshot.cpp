// Developer tool: renders the tessera window at its design size and writes it as PNG, to look
// at the layout without a desktop session.
// Usage: tessera-screenshot OUT.png [TAB_INDEX [RESULT_FILE [GUIDE_ROW]]]
#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "gui/editor_locale.h"
#include "gui/result_guides_tab.h"
#include "gui/tessera_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [TAB_INDEX [RESULT_FILE [GUIDE_ROW]]]\n", argv[0]);
        return 2;
    }
    kestrel::editor::UseEditorLocale();
    kestrel::tessera::TesseraWindow window;
    if (argc > 3) {
        window.openFile(QString::fromLocal8Bit(argv[3]));
    }
    if (argc > 4) {
        window.findChild<kestrel::tessera::ResultGuidesTab*>()->selectGuide(QString(argv[4]).toInt());
    }
    window.pageControl()->setCurrentIndex(argc > 2 ? QString(argv[2]).toInt() : 1);
    window.show();
    int status = 1;
    QTimer::singleShot(300, [&] {
        status = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
