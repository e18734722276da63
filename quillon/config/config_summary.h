#pragma once

// What the configuration tab shows of a TConfigUf beyond the grids of its
// original form, which hold the first receita only: one line per receita with
// whether it accepts payment by PIX (aceitaPgPix, layout 2.12) and which kinds
// of guide it takes (tiposGnre, 2.09), and the state's own limits and demands
// when the answer carries them: qtdMaximas and tiposGnreDaUF (2.09) and
// enderecoObr (manual 2.17: whether CPF and CNPJ emitters must give their
// address). Pure reading: nothing is added to the document.

#include <QList>
#include <QString>

#include "config/config_uf_v100.h"

namespace kestrel::quillon {

struct RevenueSummary {
    QString codigo;
    QString descricao;
    QString courier;
    QString aceitaPgPix;  // as read: S or N
    QString tiposGnre;    // "0, 1"
};

// Every receita of the answer, in document order.
QList<RevenueSummary> SummarizeRevenues(const config_uf_v100::TXMLTConfigUf& config);

// One value of the state as a whole.
struct StateValue {
    QString campo;        // where it lies: "qtdMaximas/guiasPorLote", "enderecoObr/emitCpf"
    QString valor;        // as read
    QString significado;  // what it means, in Portuguese; empty for an element this version does not know
};

// The values of qtdMaximas, tiposGnreDaUF and enderecoObr that the answer has, in that
// order; every child of qtdMaximas and enderecoObr is listed, known or not.
QList<StateValue> StateValues(const config_uf_v100::TXMLTConfigUf& config);

}  // namespace kestrel::quillon
