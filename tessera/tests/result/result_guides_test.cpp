/*
 * Checks how a result document becomes guide summaries, news items, a one-line contents text and a
 * flat list of fields. Each test gets its document through the fixture, either from a shared
 * sample or from XML bytes saved to a temporary file, and compares the derived values with
 * literals. The tests that read shared samples run the skip macro first; the two with inline XML
 * have no such condition.
 */
#include <gtest/gtest.h>

#include <kestrel/testing/shared_material.h>

#include "qstring_printer.h"

#include <QFile>
#include <QTemporaryDir>

#include "editor_test_files.h"
#include "result/result_guides.h"

namespace kestrel::tessera {
namespace {

using editor::testing::SharedFile;

class ResultGuidesTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test tries to write into a
    // directory that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    TXMLTResultLote_GNRE open(const QByteArray& bytes) {
        // The counter goes up before use, so the first document is result1.xml and a second one in
        // the same test would be result2.xml instead of overwriting it.
        const QString path = dir_.filePath(QString("result%1.xml").arg(++files_));
        QFile file(path);
        // This has to be EXPECT, because ASSERT returns without a value and does not compile in a
        // function that returns a document.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // QFile buffers its writes, so the file must be closed before it is parsed; otherwise the
        // reader could find it empty or cut short.
        file.close();
        return OpenResultDocument(path);
    }
    TXMLTResultLote_GNRE openSample(const char* name) {
        return OpenResultDocument(SharedFile(QString("samples/") + name));
    }

private:
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(ResultGuidesTest, EveryGuideOfARefusedBatchWithItsReasons) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const QList<GuideSummary> guides = SummarizeGuides(
        openSample("constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml"));
    // Fatal on purpose: the lines below index the list up to 2, which a shorter list would not
    // allow.
    ASSERT_EQ(guides.size(), 3);
    EXPECT_EQ(guides[0].number, 1);
    EXPECT_EQ(guides[0].situacao, "0 - Processada com sucesso");
    EXPECT_EQ(guides[0].uf, "MG");
    EXPECT_EQ(guides[0].receita, "100099");
    EXPECT_EQ(guides[0].valor, "1234.56");
    EXPECT_EQ(guides[0].vencimento, "2021-06-15");
    EXPECT_EQ(guides[0].nossoNumero, "2021061500012345");
    // These 48 digits are the 44 of the barcode below in blocks of 11, each followed by one more
    // digit: 85880000012 is followed by 8, 34560902131 by 5.
    EXPECT_EQ(guides[0].linhaDigitavel, "858800000128345609021315012021061515202100010000");
    EXPECT_EQ(guides[0].codigoBarras, "85880000012345609021310120210615120210001000");
    EXPECT_TRUE(guides[0].motivos.isEmpty());

    // Two items: both revenue codes; no due date and no line to pay.
    EXPECT_EQ(guides[1].situacao, "1 - Invalidada pelo Portal");
    EXPECT_EQ(guides[1].receita, "100102, 100129");
    EXPECT_EQ(guides[1].valor, "100.00");
    EXPECT_EQ(guides[1].vencimento, "");
    EXPECT_EQ(guides[1].linhaDigitavel, "");
    // Each reason becomes one string made of its code, its description and, in parentheses, the
    // field it concerns. The order is part of the check, since lists compare element by element.
    EXPECT_EQ(
        guides[1].motivos,
        QStringList({"213 - A Receita informada exige um Detalhamento! (campo item_detalhamentoReceita)",
                     "224 - Informe a Data de Vencimento! (campo item_dataVencimento)"}));

    EXPECT_EQ(guides[2].situacao, "2 - Invalidada pela UF");
    EXPECT_EQ(guides[2].motivos,
              QStringList({"700 - Guia invalidada pela UF: TAXA DE JUROS AINDA NÃO DISPONÍVEL PARA A DATA DE "
                           "CÁLCULO (campo item_dataVencimento)"}));
}

TEST_F(ResultGuidesTest, PixNewsAndWhatElseTheAnswerCarries) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_GNRE();
    const TXMLTResultLote_GNRE result = openSample(
        "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml");
    const QList<GuideSummary> guides = SummarizeGuides(result);
    ASSERT_EQ(guides.size(), 1);
    EXPECT_EQ(guides[0].qrcodePayload,
              "00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/"
              "0a1b2c3d4e5f60718293a4b5c652040000530398"
              "6540545.905802BR5920SEFAZ EXEMPLO GNRE6008CURITIBA62070503***6304ADE2");
    const QList<NewsItem> news = ResultNews(result);
    ASSERT_EQ(news.size(), 1);
    EXPECT_EQ(news[0].publicacao, "2025-06-18 10:00:00");
    EXPECT_EQ(news[0].titulo, "Manutenção programada do Portal");
    // XML text cannot hold a bare ampersand, so expecting a plain one here also checks that the
    // text arrives decoded.
    EXPECT_EQ(news[0].texto,
              "O Portal & os web services ficarão indisponíveis das 22h às 23h59 (horário de Brasília).");
    // One guide and one news item take the singular words; the layout 1.00 test covers the plural
    // forms, including the one for zero.
    EXPECT_EQ(ResultContents(result),
              "1 guia; PDF das guias do portal: sim; arquivo de pagamento: sim; 1 notícia");
    EXPECT_EQ(result.resultado().arquivoPagamento(),
              "QVJRVUlWTyBERSBQQUdBTUVOVE8gRklDVElDSU8gLSBmb3JtYXRvIHJlYWwgbmFvIHZlcmlmaWNhZG8K");
}

TEST_F(ResultGuidesTest, AGuideOfLayout100GivesItsNumberedFields) {
    const TXMLTResultLote_GNRE result = open(
        "<TResultLote_GNRE xmlns='http://www.gnre.pe.gov.br'><resultado><guia versao='1.00'>"
        "<situacaoGuia>9</situacaoGuia><c01_UfFavorecida>BA</c01_UfFavorecida><c02_receita>100099</"
        "c02_receita>"
        "<c06_valorPrincipal>10.00</c06_valorPrincipal><c14_dataVencimento>2026-01-05</c14_dataVencimento>"
        "<c30_nossoNumero>0000000000000042</c30_nossoNumero></guia>"
        "<guia "
        "versao='1.00'><c06_valorPrincipal>10.00</c06_valorPrincipal><c10_valorTotal>12.50</c10_valorTotal>"
        "</guia></resultado></TResultLote_GNRE>");
    const QList<GuideSummary> guides = SummarizeGuides(result);
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0].situacao, "9");  // a code this layout does not define, as read
    EXPECT_EQ(guides[0].uf, "BA");
    EXPECT_EQ(guides[0].receita, "100099");
    // This guide has no c10_valorTotal, so the amount falls back to c06_valorPrincipal.
    EXPECT_EQ(guides[0].valor, "10.00");
    EXPECT_EQ(guides[0].vencimento, "2026-01-05");
    EXPECT_EQ(guides[0].nossoNumero, "0000000000000042");
    EXPECT_EQ(guides[1].valor, "12.50");  // the total before the principal
    EXPECT_EQ(ResultContents(result),
              "2 guias; PDF das guias do portal: não; arquivo de pagamento: não; 0 notícias");
}

TEST_F(ResultGuidesTest, EveryFieldOfAGuideIsListedWhereItStands) {
    const TXMLTResultLote_GNRE result = open(
        "<ns1:TResultLote_GNRE xmlns:ns1='http://www.gnre.pe.gov.br'><ns1:resultado><ns1:guia "
        "versao='2.00'>\n"
        "  <ns1:situacaoGuia>1</ns1:situacaoGuia>\n"
        "  <ns1:itensGNRE>\n"
        "    <ns1:item><ns1:documentoOrigem tipo='22'>2621057788899900018155</ns1:documentoOrigem>"
        "<ns1:valor tipo='11'>80.00</ns1:valor><ns1:valor tipo='21'>  80.00 </ns1:valor></ns1:item>\n"
        "    <ns1:item><ns1:receita>100129</ns1:receita><ns1:convenio/></ns1:item>\n"
        "  </ns1:itensGNRE>\n"
        "  <ns1:motivosRejeicao><ns1:motivo><ns1:codigo>213</ns1:codigo></ns1:motivo></ns1:motivosRejeicao>\n"
        "</ns1:guia></ns1:resultado></ns1:TResultLote_GNRE>");
    // item() counts guides from 0, whereas the positions inside the listed paths count from 1.
    const QList<GuideField> fields = EveryGuideField(result.resultado().item(0));
    QStringList shown;
    for (const GuideField& field : fields) {
        shown.append(field.path + "=" + field.value);
    }
    // Paths start below the guide and drop the ns1 prefix. An element's attribute comes before its
    // text, as with documentoOrigem@tipo. A position appears only where siblings share a name: two
    // valor elements give valor[1] and valor[2], while the single motivo has none. Values keep
    // their outer spaces, an empty element such as convenio is still listed, and pure containers
    // such as itensGNRE get no entry despite the line breaks inside them.
    EXPECT_EQ(shown,
              QStringList({"@versao=2.00", "situacaoGuia=1", "itensGNRE/item[1]/documentoOrigem@tipo=22",
                           "itensGNRE/item[1]/documentoOrigem=2621057788899900018155",
                           "itensGNRE/item[1]/valor[1]@tipo=11", "itensGNRE/item[1]/valor[1]=80.00",
                           "itensGNRE/item[1]/valor[2]@tipo=21", "itensGNRE/item[1]/valor[2]=  80.00 ",
                           "itensGNRE/item[2]/receita=100129",
                           "itensGNRE/item[2]/convenio=", "motivosRejeicao/motivo/codigo=213"}));
    // Reading added nothing.
    EXPECT_FALSE(result.resultado().item(0).child("nossoNumero").exists());
}

}  // namespace
}  // namespace kestrel::tessera
