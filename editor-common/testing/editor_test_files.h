#pragma once

// Files for the editors' tests: the shared GNRE samples and files written on
// the fly into a temporary folder. QtCore only, so model tests use it too.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kestrel::editor::testing {

// A file below the shared GNRE folder (KESTREL_SHARED_DIR/gnre).
inline QString SharedFile(const QString& relative) {
    const QByteArray fromEnvironment = qgetenv("KESTREL_SHARED_DIR");
    const QString root =
        fromEnvironment.isEmpty() ? QStringLiteral(KESTREL_SHARED_DIR) : QString(fromEnvironment);
    return root + "/gnre/" + relative;
}

// Writes `bytes` to `name` in `dir` and returns its path (empty on failure).
inline QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return QString();
    }
    return path;
}

// The whole file, or "<unreadable>" so that a comparison with it fails visibly.
inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace kestrel::editor::testing
