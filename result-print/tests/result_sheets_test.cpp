/*
 * Checks the path from result XML to sheets, attachments and file names. The ResultSheets tests
 * read sample files from a shared folder and are skipped when it is absent; the ResultSheetsInput
 * tests carry their XML or base64 inline and run anywhere. File output is checked through
 * FileWriter lambdas that record paths and compare bytes, so these tests look at names, order and
 * content without reading anything back from disk.
 */
#include "result_sheets.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>

#include <cstdlib>
#include <filesystem>

#include "guide_files.h"

namespace kestrel::result_print {
namespace {

namespace fs = std::filesystem;

// The name stands for two things: an environment variable read at run time and a macro fixed at
// build time. A variable that is unset or empty gives way to the macro.
fs::path sample(const std::string& name) {
    const char* chosen = std::getenv("KESTREL_SHARED_DIR");
    return fs::path(chosen && *chosen ? chosen : KESTREL_SHARED_DIR) / "gnre" / "samples" / name;
}

class ResultSheets : public ::testing::Test {
protected:
    void SetUp() override {
        // One sample stands for the whole set: if it is there, the others are taken to be there
        // too.
        if (!fs::exists(sample("constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_"
                               "noticias_v213only.xml"))) {
            GTEST_SKIP() << "no GNRE samples in ../shared/gnre";
        }
    }
};

// The sample has three guides and only the first has a usable barcode, so one sheet and two
// notPrinted lines are expected.
TEST_F(ResultSheets, OnlyGuidesWithABarCodeArePrintedWithTheirFields) {
    const auto result = readResultGuides(kestrel::testing::readFile(
        sample("constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml")));
    ASSERT_EQ(result.guides.size(), 1u);
    const auto& guide = result.guides[0];
    EXPECT_EQ(guide.number, 1);
    EXPECT_EQ(guide.sheet.ufFavorecida, "MG");
    ASSERT_EQ(guide.sheet.itens.size(), 1u);
    EXPECT_EQ(guide.sheet.itens[0].receita, "100099");
    EXPECT_EQ(guide.sheet.guiaNumero, 1);
    EXPECT_EQ(guide.sheet.guiaTotal, 3);  // "Guia 1 de 3": counted over the whole result
    EXPECT_EQ(guide.sheet.nossoNumero, "2021061500012345");
    EXPECT_EQ(guide.sheet.linhaDigitavel, "858800000128345609021315012021061515202100010000");
    // This value has 44 digits and is what lets the guide through; linhaDigitavel above is a
    // separate, longer field that plays no part in that decision.
    EXPECT_EQ(guide.sheet.codigoBarras, "85880000012345609021310120210615120210001000");
    EXPECT_TRUE(guide.sheet.aviso.empty());  // production
    ASSERT_EQ(result.notPrinted.size(), 2u);
    // Pins the guide's position in the result as well as the situation suffix, which is added when
    // situacaoGuia has text.
    EXPECT_EQ(result.notPrinted[0], "guia 2: sem código de barras de 44 dígitos (situação da guia 1)");
    EXPECT_TRUE(result.portalPdfs.empty());
}

TEST_F(ResultSheets, ThePortalsPdfsComeAsTheyCameAndHomologationIsMarked) {
    const auto result = readResultGuides(kestrel::testing::readFile(sample(
        "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml")));
    ASSERT_EQ(result.guides.size(), 1u);
    const auto& sheet = result.guides[0].sheet;
    EXPECT_EQ(sheet.emitente.cpf, "12345678909");
    EXPECT_EQ(sheet.emitente.municipio, "11606");
    EXPECT_EQ(sheet.emitente.uf, "PE");
    EXPECT_EQ(sheet.valorGNRE, "45.90");
    EXPECT_EQ(sheet.dataLimitePagamento, "2025-06-30");
    ASSERT_EQ(sheet.itens.size(), 1u);
    EXPECT_EQ(sheet.itens[0].documentoOrigemTipo, "10");
    EXPECT_EQ(sheet.itens[0].documentoOrigem, "98765");
    EXPECT_EQ(sheet.itens[0].numeroControle, "1202500000987654");
    // Codes stay text from the XML to the sheet; as a number this one would lose its leading zero.
    EXPECT_EQ(sheet.itens[0].destinatario.municipio, "06902");
    ASSERT_EQ(sheet.itens[0].valores.size(), 1u);
    EXPECT_EQ(sheet.itens[0].valores[0].tipo, "21");
    // Compared in full because the payload contains blanks and must come through unchanged. The
    // two literals are joined by the compiler into one string.
    EXPECT_EQ(
        sheet.qrcodePayload,
        "00020101021226700014br.gov.bcb.pix2548qr.example.invalid/cobv/0a1b2c3d4e5f60718293a4b5c65204000053"
        "03986540545.905802BR5920SEFAZ EXEMPLO GNRE6008CURITIBA62070503***6304ADE2");
    // Checks that a notice is present, not its wording, so the text can change without touching
    // this test.
    EXPECT_FALSE(sheet.aviso.empty());
    ASSERT_EQ(result.portalPdfs.size(), 1u);
    EXPECT_TRUE(result.portalPdfs[0].starts_with("%PDF-1.4"));
    ASSERT_EQ(result.paymentFiles.size(), 1u);
    // The line end belongs to the decoded bytes. The text starts with neither signature that
    // paymentFileName knows, which is why the name expected further down ends in .txt.
    EXPECT_EQ(result.paymentFiles[0].bytes, "ARQUIVO DE PAGAMENTO FICTICIO - formato real nao verificado\n");
    EXPECT_TRUE(result.paymentFiles[0].decoded);
    ASSERT_EQ(result.news.size(), 1u);
    EXPECT_EQ(result.news[0].dhPublicacao, "2025-06-18 10:00:00");
    EXPECT_EQ(result.news[0].titulo, "Manutenção programada do Portal");
    EXPECT_EQ(result.news[0].texto,
              "O Portal & os web services ficarão indisponíveis das 22h às 23h59 (horário de Brasília).");

    // The folder serves to build paths; the lambdas below write nothing into it.
    kestrel::testing::TemporaryFolder folder;
    std::vector<fs::path> paths;
    const auto written =
        writeGuidePdfs(result, folder.path(), [&](const fs::path& path, std::string_view bytes) {
            paths.push_back(path);
            // Reads as an implication: if the name ends in .pdf, the bytes must start with %PDF.
            // The path is printed on failure to show which document broke it.
            EXPECT_TRUE(path.extension() != ".pdf" || bytes.starts_with("%PDF")) << path;
        });
    // One rendered guide plus one portal document.
    ASSERT_EQ(written.size(), 2u);
    // Guides come before the portal's documents. A guide's name carries its number even when it is
    // alone, while a single pdfGuias gets no suffix.
    EXPECT_EQ(paths, (std::vector<fs::path>{folder.path() / "guia-1.pdf", folder.path() / "pdfGuias.pdf"}));
    // Both lambdas append to the same vector, so it is emptied to let the next comparison see the
    // payment file alone.
    paths.clear();
    writePaymentFiles(result, folder.path(), "arquivoPagamento",
                      [&](const fs::path& path, std::string_view bytes) {
                          paths.push_back(path);
                          EXPECT_EQ(bytes, result.paymentFiles[0].bytes);
                      });
    EXPECT_EQ(paths, (std::vector<fs::path>{folder.path() / "arquivoPagamento.txt"}));
}

// The three inputs separate the cases: well-formed XML with another root, XML cut off in its start
// tag, and a result with no guides, which is valid and gives empty lists instead of an exception.
TEST(ResultSheetsInput, RefusesWhatIsNotAResult) {
    EXPECT_THROW(readResultGuides("<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>"), ResultReadError);
    EXPECT_THROW(readResultGuides("<TResultLote_GNRE"), ResultReadError);
    EXPECT_TRUE(readResultGuides("<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>").guides.empty());
}

// Uses each c.. field where the layout 1.00 reader expects it and checks that it lands in the
// common sheet. The guide carries both versao="1.00" and c01_UfFavorecida, so it does not show
// which of the two selected the reader.
TEST(ResultSheetsInput, ALayout100GuideFillsTheSameSheetAsALayout200One) {
    const auto result =
        readResultGuides(R"(<TResultLote_GNRE xmlns="http://www.gnre.pe.gov.br"><ambiente>1</ambiente>
      <resultado><guia versao="1.00"><situacaoGuia>0</situacaoGuia><c01_UfFavorecida>PE</c01_UfFavorecida>
        <c02_receita>100099</c02_receita><c25_detalhamentoReceita>000001</c25_detalhamentoReceita>
        <c26_produto>33</c26_produto><c27_tipoIdentificacaoEmitente>1</c27_tipoIdentificacaoEmitente>
        <c03_idContribuinteEmitente><CNPJ>12ABC34501DE35</CNPJ></c03_idContribuinteEmitente>
        <c28_tipoDocOrigem>10</c28_tipoDocOrigem><c04_docOrigem>4512</c04_docOrigem>
        <c06_valorPrincipal>100.00</c06_valorPrincipal><c07_atualizacaoMonetaria>1.00</c07_atualizacaoMonetaria>
        <c08_juros>2.00</c08_juros><c09_multa>3.00</c09_multa><c10_valorTotal>106.00</c10_valorTotal>
        <c14_dataVencimento>2026-06-30</c14_dataVencimento><c29_dataLimitePagamento>2026-07-01</c29_dataLimitePagamento>
        <c16_razaoSocialEmitente>Emitente</c16_razaoSocialEmitente><c17_inscricaoEstadualEmitente>123</c17_inscricaoEstadualEmitente>
        <c18_enderecoEmitente>Rua A, 1</c18_enderecoEmitente><c19_municipioEmitente>11606</c19_municipioEmitente>
        <c20_ufEnderecoEmitente>PE</c20_ufEnderecoEmitente><c21_cepEmitente>50000000</c21_cepEmitente>
        <c35_idContribuinteDestinatario><CPF>12345678909</CPF></c35_idContribuinteDestinatario>
        <c37_razaoSocialDestinatario>Maria</c37_razaoSocialDestinatario><c38_municipioDestinatario>06902</c38_municipioDestinatario>
        <c23_informacoes>texto livre</c23_informacoes><c30_nossoNumero>2026063000000001</c30_nossoNumero>
        <c05_referencia><mes>06</mes><ano>2026</ano></c05_referencia>
        <linhaDigitavel>858800000128345609021315012021061515202100010000</linhaDigitavel>
        <codigoBarras>85880000012345609021310120210615120210001000</codigoBarras></guia></resultado></TResultLote_GNRE>)");
    ASSERT_EQ(result.guides.size(), 1u);
    const auto& sheet = result.guides[0].sheet;
    EXPECT_EQ(sheet.ufFavorecida, "PE");
    EXPECT_EQ(sheet.emitente.cnpj, "12ABC34501DE35");
    // Comes from c17_inscricaoEstadualEmitente; the identification block in this guide holds just
    // a CNPJ.
    EXPECT_EQ(sheet.emitente.ie, "123");
    EXPECT_EQ(sheet.emitente.municipio, "11606");
    EXPECT_EQ(sheet.emitente.cep, "50000000");
    EXPECT_EQ(sheet.valorGNRE, "106.00");
    EXPECT_EQ(sheet.dataLimitePagamento, "2026-07-01");
    EXPECT_EQ(sheet.nossoNumero, "2026063000000001");
    // The guide has no informacoesComplementares, so the free text of c23 is the single line.
    EXPECT_EQ(sheet.informacoes, std::vector<std::string>{"texto livre"});
    ASSERT_EQ(sheet.itens.size(), 1u);
    const auto& item = sheet.itens[0];
    EXPECT_EQ(item.documentoOrigemTipo, "10");
    EXPECT_EQ(item.documentoOrigem, "4512");
    EXPECT_EQ(item.mes + "/" + item.ano, "06/2026");
    EXPECT_EQ(item.destinatario.cpf, "12345678909");
    EXPECT_EQ(item.destinatario.municipio, "06902");
    // Flattened to "tipo=valor" so that one comparison covers the types, the amounts and their
    // order.
    std::vector<std::string> amounts;
    for (const auto& amount : item.valores) {
        amounts.push_back(amount.tipo + "=" + amount.valor);
    }
    // principal, restatement, interest and fine under the types of layout 2.00
    EXPECT_EQ(amounts, (std::vector<std::string>{"11=100.00", "51=1.00", "41=2.00", "31=3.00"}));
}

// The payment file's name says what its bytes are; a text that is no base64 is kept as it came.
TEST(ResultSheetsInput, PaymentFilesAreNamedByTheirKindAndNeverDropped) {
    // Wraps the given elements in the smallest result that reads without error, with no guide and
    // no ambiente.
    const auto resultWith = [](const std::string& files) {
        return readResultGuides("<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"><resultado>" + files +
                                "</resultado></TResultLote_GNRE>");
    };
    // Runs the real naming code with a writer that keeps file names and ignores the bytes, so the
    // folder "pasta" need not exist.
    const auto names = [](const ResultGuides& result) {
        std::vector<std::string> out;
        writePaymentFiles(result, "pasta", "arquivoPagamento", [&](const fs::path& path, std::string_view) {
            out.push_back(path.filename().string());
        });
        return out;
    };
    EXPECT_EQ(names(resultWith("<arquivoPagamento>UEsDBAo=</arquivoPagamento>")),
              (std::vector<std::string>{"arquivoPagamento.zip"}));
    EXPECT_EQ(names(resultWith("<arquivoPagamento>JVBERi0xLjQ=</arquivoPagamento>")),
              (std::vector<std::string>{"arquivoPagamento.pdf"}));
    // The semicolon lies outside the base64 alphabet, so decoding stops there and the whole text
    // is kept, accents and blanks included.
    const auto odd = resultWith("<arquivoPagamento>linha 1; não é base64</arquivoPagamento>");
    ASSERT_EQ(odd.paymentFiles.size(), 1u);
    EXPECT_FALSE(odd.paymentFiles[0].decoded);
    EXPECT_EQ(odd.paymentFiles[0].bytes, "linha 1; não é base64");
    EXPECT_EQ(names(odd), (std::vector<std::string>{"arquivoPagamento-base64.txt"}));
    // With two files the suffix comes from the index plus one, so even the first is numbered; the
    // single files above have none.
    EXPECT_EQ(names(resultWith(
                  "<arquivoPagamento>YQ==</arquivoPagamento><arquivoPagamento>Yg==</arquivoPagamento>")),
              (std::vector<std::string>{"arquivoPagamento-1.txt", "arquivoPagamento-2.txt"}));
}

TEST(ResultSheetsInput, Base64DecodesAndRefusesMalformedText) {
    EXPECT_EQ(decodeBase64("JVBERi0x"), "%PDF-1");
    // The line end is skipped. Ten data characters give 60 bits: seven bytes and 4 bits that are
    // dropped.
    EXPECT_EQ(decodeBase64("JVBE\nRi0xLg=="), "%PDF-1.");
    // Empty text is a success holding an empty string, which differs from the missing value
    // expected below.
    EXPECT_EQ(decodeBase64(""), "");
    EXPECT_FALSE(decodeBase64("JVB*").has_value());
    // Refused at the "B", the first data character after padding has begun.
    EXPECT_FALSE(decodeBase64("JV==BE").has_value());
}

}  // namespace
}  // namespace kestrel::result_print
