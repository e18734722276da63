// The guides an NF-e makes due, for marimba's "Importar NF-e": the batches the import library
// writes, and the lines of its decision log (where each field came from) for the window's log.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kestrel::marimba {

struct NfeGuides {
    std::vector<std::string> batches;  // TLote_GNRE 2.00 documents; none when no guide is ready
    QStringList log;
    int guides = 0;
};

// How much of a file to read: one byte past the largest NF-e taken, so that a bigger file is refused.
qint64 NfeBytesToRead();

// `today`: AAAA-MM-DD. Without the states' configurations the library's defaults apply (each one
// named in the log): the user checks the guides with "Validar".
NfeGuides GuidesFromNfe(const QByteArray& bytes, const QString& fileName, const QString& today);

}  // namespace kestrel::marimba
