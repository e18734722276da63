#pragma once

// The memory an editor takes to open a large file, as a user's "Abrir" or a file named on the
// command line does (offscreen platform): each file is opened by a fresh process of the
// benchmark, which measures its resident set once the empty window is shown and settled, resets
// the kernel's peak (/proc/self/clear_refs), opens the file, waits until the grids are filled and
// the whole preview is in, paints the window, and reads the peak (VmHWM) and the resident set
// left. Printed for each file: its size, the empty window, the peak and what the open added, as a
// multiple of the file's size, beside the goal. Linux only.
//
//   BENCHMARK                 makes the files (in a temporary folder), measures each, prints
//   BENCHMARK --arquivos DIR  only writes the files into DIR (to open them by hand or profile)
//   BENCHMARK --abrir FILE    measures one open (what the first form runs for each file)
//
// Exits non-zero when an open fails or a figure is above the goal.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "editor_gui_test_support.h"
#include "gui/editor_window.h"
#include "gui/xml_preview.h"

namespace kestrel::editor::testing {

// What opening a file may add to the empty window's resident set, in multiples of its size.
constexpr double kOpenMemoryGoal = 8.0;
// The size of the files the benchmarks open: 15 MB.
constexpr qsizetype kLargeFileSize = 15 * 1024 * 1024;

// A file to open, and what it is ("resultado de 7.416 guias, numa linha só").
struct LargeFile {
    QString description;
    QString fileName;
    QByteArray bytes;
};

namespace open_memory_detail {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
inline qint64 StatusKib(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
        }
    }
    return -1;
}

// Makes the kernel's peak resident set the current one.
inline bool ResetPeak() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

inline void Settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// One open in this process; prints "bytes emptyKiB peakKiB afterKiB opened" on one line.
inline int MeasureOne(int argc, char** argv, const QString& path,
                      const std::function<std::unique_ptr<EditorWindow>()>& makeWindow) {
    QApplication app(argc, argv);
    PinBrazilianLocale();
    const std::unique_ptr<EditorWindow> window = makeWindow();
    window->show();
    Settle(300);
    window->grab();
    Settle(100);
    const qint64 empty = StatusKib("VmRSS");
    if (!ResetPeak()) {
        std::fprintf(stderr, "cannot reset the peak resident set (/proc/self/clear_refs)\n");
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    window->openFile(path);
    while ((window->isLoading() || !window->preview()->isComplete()) && clock.elapsed() < 300000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    window->grab();
    Settle(100);
    const qint64 peak = StatusKib("VmHWM");
    const qint64 after = StatusKib("VmRSS");
    const QStringList log = LogTexts(*window);
    const bool opened = !log.isEmpty() && log.constFirst().contains(QStringLiteral("carregado com sucesso"));
    if (!opened) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(log.join(u'\n')));
    }
    std::printf("%lld %lld %lld %lld %d\n", static_cast<long long>(QFileInfo(path).size()),
                static_cast<long long>(empty), static_cast<long long>(peak), static_cast<long long>(after),
                opened ? 1 : 0);
    return opened ? 0 : 1;
}

inline QString Mib(qint64 kib) {
    return QLocale().toString(double(kib) / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

inline QString Times(double value) {
    return QLocale().toString(value, 'f', 2) + u'x';
}

// Runs MeasureOne in a fresh process for `file` and prints its figures; false when the open
// failed or a figure is above the goal.
inline bool MeasureInChild(const char* editor, const LargeFile& file, const QString& path) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--abrir"), path});
    if (!child.waitForFinished(600000)) {
        std::fprintf(stderr, "%s: the measuring process did not end\n", qPrintable(path));
        return false;
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 5 || figures[4] != "1") {
        std::printf("%s, %s: não abriu\n%s", editor, qPrintable(file.description),
                    child.readAllStandardError().constData());
        return false;
    }
    const qint64 bytes = figures[0].toLongLong();
    const qint64 empty = figures[1].toLongLong();
    const qint64 peak = figures[2].toLongLong();
    const qint64 after = figures[3].toLongLong();
    const double peakRatio = double(peak - empty) * 1024.0 / double(bytes);
    const double afterRatio = double(after - empty) * 1024.0 / double(bytes);
    const bool withinGoal = peakRatio <= kOpenMemoryGoal;
    const QLocale locale;
    std::printf(
        "%s, %s: arquivo %s bytes; janela vazia %s; pico %s (+%s = %s o arquivo; meta: até %s); "
        "aberto %s (+%s = %s)%s\n",
        editor, qPrintable(file.description), qPrintable(locale.toString(bytes)), qPrintable(Mib(empty)),
        qPrintable(Mib(peak)), qPrintable(Mib(peak - empty)), qPrintable(Times(peakRatio)),
        qPrintable(Times(kOpenMemoryGoal)), qPrintable(Mib(after)), qPrintable(Mib(after - empty)),
        qPrintable(Times(afterRatio)), withinGoal ? "" : "  << acima da meta");
    std::fflush(stdout);
    return withinGoal;
}

}  // namespace open_memory_detail

// The benchmark's main (see the top of this file). `makeFiles` builds the files to open.
inline int RunOpenMemoryBenchmark(int argc, char** argv, const char* editor,
                                  const std::function<std::unique_ptr<EditorWindow>()>& makeWindow,
                                  const std::function<QList<LargeFile>()>& makeFiles) {
    using namespace open_memory_detail;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QString mode = argc >= 3 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("--abrir")) {
        return MeasureOne(argc, argv, QString::fromLocal8Bit(argv[2]), makeWindow);
    }
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QTemporaryDir temporary;
    const QString folder =
        mode == QStringLiteral("--arquivos") ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    bool ok = true;
    for (const LargeFile& file : makeFiles()) {
        const QString path = QDir(folder).filePath(file.fileName);
        QFile out(path);
        if (file.bytes.isEmpty() || !out.open(QIODevice::WriteOnly) ||
            out.write(file.bytes) != file.bytes.size()) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 2;
        }
        out.close();
        if (mode == QStringLiteral("--arquivos")) {
            std::printf("%s: %s\n", qPrintable(path), qPrintable(file.description));
            continue;
        }
        ok = MeasureInChild(editor, file, path) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace kestrel::editor::testing
