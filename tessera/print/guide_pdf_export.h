// "Salvar PDF das guias": the PDFs of an open batch result written into a folder, the
// same files kestrel guia-pdf writes (one per payable guide, and pdfGuias as they came),
// and the result's payment file beside them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrel::tessera {

// Writes the PDFs of `result` (a TResultLote_GNRE document) into `folder`, creating it
// when missing. Returns the log lines, in Portuguese: one per file written, one per guide
// left without PDF, and the reason when nothing could be written.
QStringList SaveGuidePdfs(const QByteArray& result, const QString& folder);

// Writes the payment file of a result, the base64 text of its arquivoPagamento, decoded into
// `folder`, which SaveGuidePdfs has made: arquivoPagamento.zip, .pdf or .txt by what the bytes
// are (the layout does not say). A text that is not base64 is written as it came, in
// arquivoPagamento-base64.txt, so nothing the portal sent is lost. Returns the log lines.
QStringList SavePaymentFile(const QString& arquivoPagamento, const QString& folder);

}  // namespace kestrel::tessera
