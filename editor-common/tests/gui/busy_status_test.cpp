// The busy status of a window: shown while any work is under way, with the latest work's text,
// and gone with the last one.
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>

#include "gui/busy_status.h"

namespace kestrel::editor {

class BusyStatusTest : public QObject {
    Q_OBJECT
private slots:
    void showsWhileAnyWorkIsUnderWay() {
        QMainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BusyStatus busy(window);
        QVERIFY(window.findChild<QLabel*>("LabelCarregando") == nullptr);  // nothing until work begins

        busy.begin("Carregando o arquivo a.xml");
        auto* text = window.findChild<QLabel*>("LabelCarregando");
        auto* bar = window.findChild<QProgressBar*>("ProgressCarregando");
        QVERIFY(text != nullptr && bar != nullptr);
        QVERIFY(text->isVisible() && bar->isVisible());
        QCOMPARE(bar->maximum(), 0);  // busy, no progress told

        busy.begin("Validando o arquivo b.xml");
        QCOMPARE(text->text(), QString("Validando o arquivo b.xml"));
        busy.say("Preenchendo as grades");
        QCOMPARE(text->text(), QString("Preenchendo as grades"));
        busy.end();
        QVERIFY(window.statusBar()->isVisible());  // one work is still under way
        QCOMPARE(busy.underWay(), 1);
        busy.end();
        QVERIFY(!window.statusBar()->isVisible());
        QVERIFY(!text->isVisible());

        busy.end();  // no work under way: nothing to end
        QCOMPARE(busy.underWay(), 0);
        busy.begin("Carregando o arquivo c.xml");
        QVERIFY(text->isVisible());
        QCOMPARE(window.findChildren<QLabel*>("LabelCarregando").size(), 1);  // the same line again
    }
};

}  // namespace kestrel::editor

QTEST_MAIN(kestrel::editor::BusyStatusTest)
#include "busy_status_test.moc"
