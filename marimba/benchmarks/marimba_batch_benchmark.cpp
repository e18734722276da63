// Times marimba's request tab with a batch of 200 guides (two items each) on the offscreen
// platform, as a user drives it: "Abrir", walking from the first guide to the last and back,
// adding a guide, "1.Novo" and "2.Salvar". Each figure is the median of several runs, measured from
// the click until the window has handled its pending events (a walk of many clicks paints once, at
// its end). Prints one line per figure; exits non-zero when an
// action does not end as expected.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "editor_gui_test_support.h"
#include "gui/marimba_window.h"

namespace {

using namespace kestrel::editor::testing;
using kestrel::marimba::MarimbaWindow;

constexpr int kRuns = 7;
constexpr int kGuides = 200;

// kGuides guides: the three of the test fixture over and over, then cut to the count.
QByteArray BatchOfGuides() {
    const QByteArray three = ReadFile(
        QStringLiteral(KESTREL_SOURCE_DIR "/marimba/tests/data/lote_3guias_2itens_2camposextras.xml"));
    const qsizetype first = three.indexOf("<TDadosGNRE");
    const qsizetype end = three.lastIndexOf("</TDadosGNRE>") + qsizetype(sizeof("</TDadosGNRE>") - 1);
    const QByteArray guides = three.mid(first, end - first);
    QByteArray all;
    int count = 0;
    for (qsizetype at = 0; count < kGuides; ++count) {
        const qsizetype next = guides.indexOf("</TDadosGNRE>", at) + qsizetype(sizeof("</TDadosGNRE>") - 1);
        all += guides.mid(at, next - at);
        at = next >= guides.size() ? 0 : next;
    }
    return three.left(first) + all + three.mid(end);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds that `action` takes, median of kRuns runs, each after `prepare`.
double Time(const std::function<void()>& prepare, const std::function<void()>& action) {
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        action();
        QApplication::processEvents();
        runs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return Median(runs);
}

void Expect(bool ok, const char* what, const MarimbaWindow& window) {
    if (!ok) {
        std::fprintf(stderr, "%s; último registro: %s\n", what, qPrintable(LogTexts(window).join(u'\n')));
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PinBrazilianLocale();
    QTemporaryDir dir;
    const QByteArray bytes = BatchOfGuides();
    const QString batch = WriteFile(dir, "lote.xml", bytes);
    MarimbaWindow window;
    auto dialogs = ScriptDialogs(window);
    window.show();

    const double open =
        Time([] {},
             [&] { Expect(OpenThroughDialog(window, *dialogs, batch, "ButtonAbrir"), "sem Abrir", window); });
    Expect(LogTexts(window).last() ==
               QStringLiteral(" - O lote tem %1 guias e %2 itens.").arg(kGuides).arg(2 * kGuides),
           "o lote não abriu inteiro", window);
    std::printf("abrir lote de %d guias (%lld KB): mediana %.1f ms (%d vezes)\n", kGuides,
                bytes.size() / 1024, open, kRuns);

    const double walk = Time([&] { Click(window, "NavegadorGuiasAnterior"); },
                             [&] {
                                 for (int step = 1; step < kGuides; ++step) {
                                     Click(window, "NavegadorGuiasSeguinte");
                                 }
                                 for (int step = 1; step < kGuides; ++step) {
                                     Click(window, "NavegadorGuiasAnterior");
                                 }
                             });
    std::printf(
        "percorrer as %d guias (Seguinte até a última e Anterior até a primeira, %d cliques): mediana %.1f "
        "ms, "
        "%.2f ms por clique\n",
        kGuides, 2 * (kGuides - 1), walk, walk / (2 * (kGuides - 1)));

    const double add = Time([] {}, [&] { Click(window, "NavegadorGuiasAdicionar"); });
    std::printf("adicionar uma guia ao lote: mediana %.2f ms\n", add);
    const int guides = kGuides + kRuns;

    const double compose = Time([] {}, [&] { Click(window, "ButtonNovo"); });
    Expect(LogTexts(window).last().startsWith(QStringLiteral(" - O lote tem %1 guias").arg(guides)),
           "1.Novo falhou", window);
    std::printf("1.Novo com %d guias: mediana %.1f ms\n", guides, compose);

    const QString saved = dir.filePath("salvo.xml");
    const double save = Time([&] { dialogs->answerSave(saved); }, [&] { Click(window, "ButtonSalvar"); });
    Expect(LogTexts(window).last().endsWith(QStringLiteral("salvo com sucesso!")), "2.Salvar falhou", window);
    std::printf("2.Salvar com %d guias: mediana %.1f ms\n", guides, save);
    return 0;
}
