// Developer tool: renders the marimba window at its design size on a tab and
// writes it as PNG, to look at the layout without a desktop session.
// Usage: marimba-screenshot OUT.png [TAB_INDEX [GUIDE_TAB_INDEX [ITEM_TAB_INDEX]]]
#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "gui/editor_locale.h"
#include "gui/marimba_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [TAB_INDEX [GUIDE_TAB_INDEX [ITEM_TAB_INDEX]]]\n", argv[0]);
        return 2;
    }
    kestrel::editor::UseEditorLocale();
    kestrel::marimba::MarimbaWindow window;
    window.pageControl()->setCurrentIndex(argc > 2 ? QString(argv[2]).toInt() : 1);
    if (argc > 3) {
        window.findChild<QTabWidget*>(QStringLiteral("PageControl2"))
            ->setCurrentIndex(QString(argv[3]).toInt());
    }
    if (argc > 4) {
        window.findChild<QTabWidget*>(QStringLiteral("PageControl4"))
            ->setCurrentIndex(QString(argv[4]).toInt());
    }
    window.show();
    int status = 1;
    QTimer::singleShot(300, [&] {
        status = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
