// "Salvar PDF das guias": the PDFs of an open batch result written into a folder, the
// same files kestrel guia-pdf writes (one per payable guide, and pdfGuias as they came),
// and the result's payment file beside them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrel::tessera {

// Writes the PDFs of `result` (a TResultLote_GNRE document) into `folder`, creating it
// when missing, and its payment file (arquivoPagamento) beside them, as kestrel guia-pdf
// does: decoded, named by what its bytes are (arquivoPagamento.txt, .zip or .pdf), or kept
// as it came in arquivoPagamento-base64.txt when its text is no base64. Returns the log
// lines, in Portuguese: one per file written, one per guide left without PDF, and the
// reason when nothing could be written.
QStringList SaveGuidePdfs(const QByteArray& result, const QString& folder);

}  // namespace kestrel::tessera
