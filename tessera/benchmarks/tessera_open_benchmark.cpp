// Times tessera opening results on the offscreen platform, as a user's "Abrir" on the result tab
// does it: from the click until the grids are filled and the preview has painted the lines in
// view, and until the preview's last part is in. Then opens a large result (loaded in the background) and one
// over the size limit while a timer ticks every 5 ms, and reports the longest stretch in which the window's
// event loop did not run. Prints one line per figure; exits non-zero when an open does not end as expected.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor_gui_test_support.h"
#include "gui/tessera_window.h"
#include "gui/xml_preview.h"
#include "result_with_guides.h"

namespace {

using kestrel::editor::testing::Grid;
using kestrel::editor::testing::LogTexts;
using kestrel::editor::testing::ScriptDialogs;
using kestrel::tessera::TesseraWindow;

constexpr int kRuns = 15;
constexpr int kBenchmarkGuides = 200;

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(2);
    }
    return file.fileName();
}

// A result of at least `bytes` bytes, and the number of its last guide.
QByteArray ResultOfSize(qint64 bytes, int& guides) {
    guides = int(bytes / kestrel::tessera::testing::NumberedGuide(1).size()) + 1;
    return kestrel::tessera::testing::ResultWithGuides(guides);
}

// Ticks every 5 ms and keeps the longest gap between ticks (or since start()).
class StallMeter : public QObject {
public:
    StallMeter() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    qint64 stop() {
        tick();
        timer_.stop();
        return longest_;
    }

private:
    void tick() {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct OpenOutcome {
    double milliseconds;
    double wholePreviewMilliseconds;
    bool loaded;
    bool statusShown;
    QString lastLog;
    qint64 longestStall;  // ms; 0 without a meter
};

// Opens `path` on the result tab of a fresh shown window and waits for the end of the load.
OpenOutcome OpenResult(const QString& path, StallMeter* meter, const QString& expectedLastGuide) {
    TesseraWindow window;
    auto dialogs = ScriptDialogs(window);
    window.show();
    QCoreApplication::processEvents();
    dialogs->answerOpen(path);
    bool statusShown = false;
    QElapsedTimer clock;
    if (meter != nullptr) {
        meter->start();
    }
    clock.start();
    window.openResponse();
    const auto* status = window.findChild<QLabel*>(QStringLiteral("LabelCarregando"));
    while (window.isLoading() && clock.elapsed() < 120000) {
        statusShown = statusShown || (status != nullptr && status->isVisible());
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    window.preview()->grab();  // lays out and colours the lines in view
    const double milliseconds = double(clock.nsecsElapsed()) / 1e6;
    while (!window.preview()->isComplete() && clock.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    const double wholePreviewMilliseconds = double(clock.nsecsElapsed()) / 1e6;
    const qint64 longestStall = meter == nullptr ? 0 : meter->stop();
    const QStringList log = LogTexts(window);
    const bool loaded =
        Grid(window, QStringLiteral("ValueListEditor2"))->value(QStringLiteral("C42_identificadorGuia")) ==
        expectedLastGuide;
    return {
        milliseconds, wholePreviewMilliseconds, loaded, statusShown, log.isEmpty() ? QString() : log.last(),
        longestStall};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool TimeTheUsualOpen(const QTemporaryDir& dir) {
    const QByteArray bytes = kestrel::tessera::testing::ResultWithGuides(kBenchmarkGuides);
    const QString path = WriteFile(dir, QStringLiteral("resultado-200-guias.xml"), bytes);
    OpenResult(path, nullptr, QString::number(kBenchmarkGuides));  // warm-up: fonts, style, caches
    std::vector<double> times;
    std::vector<double> wholePreviewTimes;
    for (int run = 0; run < kRuns; ++run) {
        const OpenOutcome outcome = OpenResult(path, nullptr, QString::number(kBenchmarkGuides));
        if (!outcome.loaded) {
            std::fprintf(stderr, "the 200-guide result did not open: %s\n", qPrintable(outcome.lastLog));
            return false;
        }
        times.push_back(outcome.milliseconds);
        wholePreviewTimes.push_back(outcome.wholePreviewMilliseconds);
    }
    std::printf(
        "abrir resultado de %d guias (%lld KB): mediana %.1f ms, mínimo %.1f ms, máximo %.1f ms (%d vezes; "
        "meta: menos de 100 ms)\n",
        kBenchmarkGuides, static_cast<long long>(bytes.size() / 1024), Median(times),
        *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), kRuns);
    std::printf("  pré-visualização inteira (a janela segue respondendo entre as partes): mediana %.1f ms\n",
                Median(wholePreviewTimes));
    return true;
}

// `refused`: the file is over the limit and must be refused with its log line.
bool MeasureStalls(const QTemporaryDir& dir, qint64 megabytes, bool refused) {
    int guides = 0;
    const QByteArray bytes = ResultOfSize(megabytes * 1024 * 1024, guides);
    const QString path = WriteFile(dir, QStringLiteral("resultado-%1MB.xml").arg(megabytes), bytes);
    StallMeter meter;
    const OpenOutcome outcome = OpenResult(path, &meter, QString::number(guides));
    const bool asExpected = refused ? !outcome.loaded && outcome.lastLog.contains(QStringLiteral("limite"))
                                    : outcome.loaded && outcome.statusShown;
    std::printf("abrir resultado de %lld MB (%d guias): %s em %.0f ms; maior parada da janela: %lld ms%s\n",
                static_cast<long long>(megabytes), guides,
                refused ? "recusado pelo limite" : "carregado em segundo plano", outcome.milliseconds,
                static_cast<long long>(outcome.longestStall), asExpected ? "" : "  << inesperado");
    if (!asExpected) {
        std::fprintf(stderr, "último registro: %s\n", qPrintable(outcome.lastLog));
    }
    return asExpected;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    kestrel::editor::testing::PinBrazilianLocale();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 2;
    }
    bool ok = TimeTheUsualOpen(dir);
    ok = MeasureStalls(dir, 15, false) && ok;
    ok = MeasureStalls(dir, 50, true) && ok;
    return ok ? 0 : 1;
}
