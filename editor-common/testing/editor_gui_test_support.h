#pragma once

// Helpers for GUI tests of the editors (QtTest, offscreen platform): script the
// next file dialog answers, pin the locale, find controls by their form names,
// click, and read the log without its timestamps.

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <deque>
#include <optional>

#include "editor_test_files.h"
#include "gui/editor_window.h"
#include "gui/file_dialogs.h"
#include "gui/key_value_grid.h"
#include "gui/xml_preview.h"

#include <kestrel/testing/full_disk.h>

#include <kestrel/validation/schema_store.h>

namespace kestrel::editor::testing {

// File dialogs answering from a script: each ask takes the next answer queued
// for its kind; an empty answer, or none queued, is a cancel.
class ScriptedFileDialogs : public FileDialogs {
public:
    void answerSave(std::optional<QString> path) { saveAnswers_.push_back(std::move(path)); }
    void answerOpen(std::optional<QString> path) { openAnswers_.push_back(std::move(path)); }
    void answerFolder(std::optional<QString> path) { folderAnswers_.push_back(std::move(path)); }
    // The files of the next dialog that opens several (askOpenPaths); without one, it takes the
    // next open answer.
    void answerOpenFiles(QStringList paths) { openFilesAnswers_.push_back(std::move(paths)); }

    std::optional<QString> askSavePath(QWidget* /*parent*/, const QString& suggestedName) override {
        suggestedNames_.append(suggestedName);
        return next(saveAnswers_);
    }
    std::optional<QString> askOpenPath(QWidget* /*parent*/) override {
        ++openAsks_;
        return next(openAnswers_);
    }
    QStringList askOpenPaths(QWidget* parent) override {
        if (openFilesAnswers_.empty()) {
            return FileDialogs::askOpenPaths(parent);
        }
        ++openAsks_;
        QStringList answer = openFilesAnswers_.front();
        openFilesAnswers_.pop_front();
        return answer;
    }
    std::optional<QString> askFolder(QWidget* /*parent*/, const QString& /*title*/) override {
        return next(folderAnswers_);
    }

    // Names preset in the save dialog, one per ask.
    const QStringList& suggestedNames() const { return suggestedNames_; }
    int openAsks() const { return openAsks_; }

private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers) {
        if (answers.empty()) {
            return std::nullopt;
        }
        const std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> saveAnswers_;
    std::deque<std::optional<QString>> openAnswers_;
    std::deque<std::optional<QString>> folderAnswers_;
    std::deque<QStringList> openFilesAnswers_;
    QStringList suggestedNames_;
    int openAsks_ = 0;
};

// Makes pt_BR the default locale (dd/MM/yyyy, HH:mm:ss) whatever the machine's.
inline void PinBrazilianLocale() {
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Installs scripted dialogs on `window` and returns them.
inline std::shared_ptr<ScriptedFileDialogs> ScriptDialogs(EditorWindow& window) {
    auto dialogs = std::make_shared<ScriptedFileDialogs>();
    window.setFileDialogs(dialogs);
    return dialogs;
}

template <typename T>
T* Named(const QWidget& root, const QString& objectName) {
    return root.findChild<T*>(objectName);
}

inline KeyValueGrid* Grid(const QWidget& root, const QString& objectName) {
    return Named<KeyValueGrid>(root, objectName);
}

// Clicks the button `objectName`; returns false when there is none.
inline bool Click(const QWidget& root, const QString& objectName) {
    QPushButton* button = Named<QPushButton>(root, objectName);
    if (button == nullptr) {
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// Answers the next save dialog with `path` and clicks "Salvar"; returns `path`.
inline QString SaveThroughDialog(const QWidget& window, ScriptedFileDialogs& dialogs, const QString& path) {
    dialogs.answerSave(path);
    Click(window, QStringLiteral("ButtonSalvar"));
    return path;
}

// Answers the next open dialog with `path` and clicks `button`; false when there is no such button.
inline bool OpenThroughDialog(const QWidget& window, ScriptedFileDialogs& dialogs, const QString& path,
                              const QString& button) {
    dialogs.answerOpen(path);
    return Click(window, button);
}

// The log's lines without their pt_BR timestamp ("02/01/2021 10:11:12").
// A line without a well-formed timestamp comes back whole, prefixed by
// "NO TIMESTAMP:", so that comparisons fail visibly.
inline QStringList LogTexts(const QWidget& window) {
    static const QRegularExpression stamped(
        QStringLiteral("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}(.*)$"));
    QStringList texts;
    const QPlainTextEdit* log = Named<QPlainTextEdit>(window, QStringLiteral("Memo1"));
    if (log == nullptr || log->toPlainText().isEmpty()) {
        return texts;
    }
    for (const QString& line : log->toPlainText().split(u'\n')) {
        const QRegularExpressionMatch match = stamped.match(line);
        texts.append(match.hasMatch() ? match.captured(1) : QStringLiteral("NO TIMESTAMP:") + line);
    }
    return texts;
}

// Installs the public schemas of `sharedGnre`/xsd as package 2.05 in `store` and points
// "Validar" at it (KESTREL_ESQUEMAS). False when the shared folder is absent.
inline bool UseSharedSchemas(const QString& sharedGnre, const QString& store) {
    if (!QFile::exists(sharedGnre + "/xsd/lote_gnre_v2.00.xsd")) {
        return false;
    }
    validation::installSchemaPackage((sharedGnre + "/xsd").toStdString(), store.toStdString(), "2.05",
                                     nullptr);
    qputenv("KESTREL_ESQUEMAS", store.toLocal8Bit());
    return true;
}

// The log texts of the shared actions of an editor whose MessageDescription
// is `description`, as LogTexts returns them.
struct ActionLogTexts {
    explicit ActionLogTexts(const QString& description)
        : composed(" - " + description +
                   " gerado com Sucesso! Clique em \"Salvar\" para gerar o arquivo XML referente a " +
                   description + "."),
          composeFailed(" - Erro ao tentar gerar " + description + "!"),
          loaded(" - Arquivo de " + description + " carregado com sucesso!"),
          loadFailed(" - Erro ao tentar carregar arquivo de " + description +
                     "! Selecione a opção \"Validar\" para mais informações"),
          description_(description) {}

    QString saved(const QString& path) const {
        return " - Arquivo de " + description_ + "(" + path + ") salvo com sucesso!";
    }

    const QString composed;
    const QString composeFailed;
    const QString loaded;
    const QString loadFailed;

private:
    QString description_;
};

// Saves the window's current message as `name` on a full disk (a small tmpfs) that already holds
// an earlier file of that name. The save must fail with its log line, leave the earlier file byte
// for byte and nothing else on the disk, and keep the preview off it; once there is room again,
// the same save succeeds. Skips, with one line, where no tmpfs can be mounted.
inline void CheckSaveOntoAFullDiskKeepsTheOriginal(const EditorWindow& window, ScriptedFileDialogs& dialogs,
                                                   const QString& name) {
    const kestrel::testing::FullDisk disk;
    if (!disk.mounted()) {
        QSKIP(disk.skipReason().c_str());
    }
    const QByteArray original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<original>" + QByteArray(3000, 'o') + "</original>\n";
    const QString path =
        QString::fromStdString(disk.write(name.toStdString(), original.toStdString()).string());
    disk.fill();
    SaveThroughDialog(window, dialogs, path);
    QCOMPARE(LogTexts(window).last(), QStringLiteral(" - Erro ao tentar Salvar GNRE!"));
    QCOMPARE(ReadFile(path), original);
    QStringList expected{QStringLiteral("filler"), name};
    expected.sort();
    QCOMPARE(QDir(QString::fromStdString(disk.path().string()))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             expected);
    QVERIFY(window.preview()->shownPath() != path);

    QVERIFY(QFile::remove(QString::fromStdString((disk.path() / "filler").string())));
    SaveThroughDialog(window, dialogs, path);
    QVERIFY(LogTexts(window).last().endsWith(QStringLiteral(") salvo com sucesso!")));
    QVERIFY(ReadFile(path) != original);
}

}  // namespace kestrel::editor::testing
