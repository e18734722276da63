#pragma once

// Files for the quillon tests: the shared GNRE samples and files written on
// the fly into a temporary folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kestrel::quillon::testing {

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

// A temporary folder that takes files under generated names.
class TempFiles {
public:
    bool isValid() const { return dir_.isValid(); }
    // Writes `bytes` to a new file and returns its path (empty on failure).
    QString write(const QByteArray& bytes) {
        return WriteFile(dir_, QString("arquivo%1.xml").arg(count_++), bytes);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    int count_ = 0;
};

inline QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace kestrel::quillon::testing
