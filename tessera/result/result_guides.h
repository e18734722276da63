#pragma once

// What the "Guias do resultado" tab shows of an opened TResultLote_GNRE
// beyond the grids of its original form: one line per guide with what a clerk
// pays or must mend (situation, state, revenue, value, due date, bank number,
// typeable line, PIX copy-and-paste text, reasons of a refusal), every value
// of one guide, the portal's news, and whether the answer carries the guides'
// PDF and the payment file. Pure reading: nothing is added to the document.

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "result/lote_gnre_result_v200.h"

namespace kestrel::tessera {

// One guide of a result. Values are shown as read; a guide of layout 1.00
// gives its c-numbered fields where layout 2.00 has none.
struct GuideSummary {
    int number = 0;    // position in the result, from 1
    QString situacao;  // "0 - Processada com sucesso"; an unknown code as read
    QString uf;
    QString receita;     // of every item, ", " between them
    QString valor;       // valorGNRE (c10_valorTotal, then c06_valorPrincipal, in layout 1.00)
    QString vencimento;  // of every item, ", " between distinct dates
    QString nossoNumero;
    QString linhaDigitavel;
    QString codigoBarras;
    QString qrcodePayload;  // PIX copy-and-paste text
    QStringList motivos;    // "205 - descrição (campo c02_receita)"
};

// The guides of the result in document order.
QList<GuideSummary> SummarizeGuides(const TXMLTResultLote_GNRE& result);
// The guia elements of the result in document order, for summaries made as they are shown.
std::vector<xmlNodePtr> GuideElements(const TXMLTResultLote_GNRE& result);
GuideSummary SummarizeGuide(int number, const TXMLGuia& guia);

// One value of a guide: where it lies below the guide ("itensGNRE/item[2]/valor[1]",
// an attribute after "@": "itensGNRE/item/documentoOrigem@tipo") and its text.
struct GuideField {
    QString path;
    QString value;
};

// Every attribute and every text of the guide, in document order: nothing the
// portal sent is hidden, whichever grid has a row for it.
QList<GuideField> EveryGuideField(const TXMLGuia& guia);

struct NewsItem {
    QString publicacao;  // dhPublicacao as read
    QString titulo;
    QString texto;
};

// The news of resultado/noticias, in document order.
QList<NewsItem> ResultNews(const TXMLTResultLote_GNRE& result);

// One line on what the result holds besides its guides ("3 guias; PDF das
// guias do portal: não; arquivo de pagamento: sim; 1 notícia").
QString ResultContents(const TXMLTResultLote_GNRE& result);

}  // namespace kestrel::tessera
