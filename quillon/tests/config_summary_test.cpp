/*
 * Checks the summaries behind the two tables by flattening each entry to one line of text and
 * comparing whole lists, so order and missing entries count too. Two tests read shared sample
 * files and are skipped where those are absent; the other writes its own document to a temporary
 * file.
 */
#include <gtest/gtest.h>

#include <kestrel/testing/shared_material.h>

#include "qstring_printer.h"

#include "config/config_summary.h"
#include "test_files.h"

namespace kestrel::quillon {
namespace {

using namespace config_uf_v100;
using kestrel::quillon::testing::SharedFile;
using kestrel::quillon::testing::TempFiles;

// What the tables show, one "a|b|c" line per entry.
QStringList Lines(const QList<RevenueSummary>& revenues) {
    // Empty fields keep their separators, so a missing value shows up as "||" or a trailing bar
    // and can't pass for a shifted column.
    QStringList lines;
    for (const RevenueSummary& r : revenues) {
        lines.append(QStringList{r.codigo, r.descricao, r.courier, r.aceitaPgPix, r.tiposGnre}.join('|'));
    }
    return lines;
}
QStringList Lines(const QList<StateValue>& values) {
    QStringList lines;
    for (const StateValue& v : values) {
        lines.append(QStringList{v.campo, v.valor, v.significado}.join('|'));
    }
    return lines;
}

// The first two receitas have no courier, hence the "||" before the PIX flag. The third has
// courier S and PIX N but no kinds of guide, so its line ends in a bar. The state's kinds are
// joined into one line, "0, 1, 2", while each limit has its own.
TEST(ConfigSummaryTest, EveryReceitaWithPixAndItsKindsOfGuideAndTheStatesLimits) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const TXMLTConfigUf config = OpenConfigDocument(
        SharedFile("samples/constructed_resp_TConfigUf_450_RJ_receitas_aceitaPgPix_qtdMaximas_v213only.xml"));
    EXPECT_EQ(Lines(SummarizeRevenues(config)),
              QStringList({"100099|ICMS Substituição Tributária por Operação||S|0, 1",
                           "100102|ICMS Consumidor Final Não Contribuinte Outra UF por Operação||S|0, 2",
                           "100056|ICMS Substituição Tributária por Apuração|S|N|"}));
    EXPECT_EQ(Lines(StateValues(config)),
              QStringList(
                  {"qtdMaximas/guiasPorLote|50|guias num lote, no máximo",
                   "qtdMaximas/itensPorGuia|10|itens numa guia, no máximo",
                   "qtdMaximas/itensPorLote|100|itens num lote, no máximo",
                   "qtdMaximas/qtdConsultas|50|guias numa consulta de guias, no máximo",
                   "tiposGnreDaUF|0, 1, 2|tipos de GNRE que a UF aceita (0 guia simples, 1 vários documentos "
                   "de origem, 2 várias receitas)"}));
}

// The document uses a namespace prefix and has no receitas, so the revenue list must be empty
// while the address values still appear. emitIe has no known meaning: it is kept with its value S
// and an empty third field instead of being dropped.
TEST(ConfigSummaryTest, TheEmittersAddressDemandOfManual217AndWhatThisVersionDoesNotKnow) {
    TempFiles files;
    ASSERT_TRUE(files.isValid());
    const TXMLTConfigUf config = OpenConfigDocument(
        files.write("<ns1:TConfigUf "
                    "xmlns:ns1='http://www.gnre.pe.gov.br'><ns1:ambiente>2</ns1:ambiente><ns1:uf>BA</ns1:uf>"
                    "<ns1:situacaoConsulta><ns1:codigo>450</ns1:codigo><ns1:descricao>ok</ns1:descricao></"
                    "ns1:situacaoConsulta>"
                    "<ns1:enderecoObr><ns1:emitCpf>S</ns1:emitCpf><ns1:emitCnpj>N</ns1:emitCnpj>"
                    "<ns1:emitIe>S</ns1:emitIe></ns1:enderecoObr></ns1:TConfigUf>"));
    EXPECT_TRUE(SummarizeRevenues(config).isEmpty());
    EXPECT_EQ(Lines(StateValues(config)),
              QStringList(
                  {"enderecoObr/emitCpf|S|endereço do emitente obrigatório quando o emitente tem CPF (S/N)",
                   "enderecoObr/emitCnpj|N|endereço do emitente obrigatório quando o emitente tem CNPJ (S/N)",
                   "enderecoObr/emitIe|S|"}));
}

// A refused query's answer must give two empty lists rather than lines with blank values.
TEST(ConfigSummaryTest, AnAnswerOfTheOlderLayoutsHasNoneOfThem) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const TXMLTConfigUf refused =
        OpenConfigDocument(SharedFile("samples/constructed_resp_TConfigUf_453_uf_nao_cadastrada.xml"));
    EXPECT_TRUE(SummarizeRevenues(refused).isEmpty());
    EXPECT_TRUE(StateValues(refused).isEmpty());
}

}  // namespace
}  // namespace kestrel::quillon
