// "Salvar PDF das guias": the PDFs of an open batch result written into a folder, the
// same files kestrel guia-pdf writes (one per payable guide, and pdfGuias as they came).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrel::tessera {

// Writes the PDFs of `result` (a TResultLote_GNRE document) into `folder`, creating it
// when missing. Returns the log lines, in Portuguese: one per file written, one per guide
// left without PDF, and the reason when nothing could be written.
QStringList SaveGuidePdfs(const QByteArray& result, const QString& folder);

}  // namespace kestrel::tessera
