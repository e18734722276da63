#pragma once

// Files for the quillon tests: the shared GNRE samples and files written on
// the fly into a temporary folder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "editor_test_files.h"

namespace kestrel::quillon::testing {

using editor::testing::ReadFile;
using editor::testing::SharedFile;
using editor::testing::WriteFile;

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

}  // namespace kestrel::quillon::testing
