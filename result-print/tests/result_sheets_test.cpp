/*
 * Checks how a result message is read into printable guides and portal PDFs, how the PDF files are
 * written from it, and how base64 text is decoded. The tests on the ResultSheets fixture read
 * sample results from a shared folder and are skipped when one known sample is not there. The
 * ResultSheetsInput tests carry their input in the code, so they run without that folder.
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

// A non-empty environment variable wins over the folder compiled in through the macro of the same
// name; a variable set to nothing counts as unset.
fs::path sample(const std::string& name) {
    const char* chosen = std::getenv("KESTREL_SHARED_DIR");
    return fs::path(chosen && *chosen ? chosen : KESTREL_SHARED_DIR) / "gnre" / "samples" / name;
}

class ResultSheets : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(sample("constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_"
                               "noticias_v213only.xml"))) {
            // A skip in SetUp() also keeps the test body from running, so the bodies may open
            // their samples without checking first.
            GTEST_SKIP() << "no GNRE samples in ../shared/gnre";
        }
    }
};

TEST_F(ResultSheets, OnlyGuidesWithABarCodeArePrintedWithTheirFields) {
    const auto result = readResultGuides(kestrel::testing::readFile(
        sample("constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml")));
    ASSERT_EQ(result.guides.size(), 1u);
    const auto& guide = result.guides[0];
    EXPECT_EQ(guide.number, 1);
    EXPECT_EQ(guide.sheet.ufFavorecida, "MG");
    EXPECT_EQ(guide.sheet.receita, "100099");
    EXPECT_EQ(guide.sheet.nossoNumero, "2021061500012345");
    // The 44 digits of codigoBarras in four blocks of 11, each followed by its check digit:
    // 85880000012 and 8, 34560902131 and 5, 01202106151 and 5, 20210001000 and 0.
    EXPECT_EQ(guide.sheet.linhaDigitavel, "858800000128345609021315012021061515202100010000");
    EXPECT_EQ(guide.sheet.codigoBarras, "85880000012345609021310120210615120210001000");
    EXPECT_TRUE(guide.sheet.aviso.empty());  // production
    ASSERT_EQ(result.notPrinted.size(), 2u);
    EXPECT_EQ(result.notPrinted[0], "guia 2: sem código de barras de 44 dígitos (situação da guia 1)");
    EXPECT_TRUE(result.portalPdfs.empty());
}

TEST_F(ResultSheets, ThePortalsPdfsComeAsTheyCameAndHomologationIsMarked) {
    const auto result = readResultGuides(kestrel::testing::readFile(sample(
        "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml")));
    ASSERT_EQ(result.guides.size(), 1u);
    EXPECT_EQ(result.guides[0].sheet.emitenteDocumento, "12345678909");
    EXPECT_EQ(result.guides[0].sheet.valorTotal, "45.90");
    EXPECT_EQ(result.guides[0].sheet.dataLimitePagamento, "2025-06-30");
    EXPECT_FALSE(result.guides[0].sheet.aviso.empty());
    ASSERT_EQ(result.portalPdfs.size(), 1u);
    EXPECT_TRUE(result.portalPdfs[0].starts_with("%PDF-1.4"));

    kestrel::testing::TemporaryFolder folder;
    std::vector<fs::path> paths;
    const auto written =
        writeGuidePdfs(result, folder.path(), [&](const fs::path& path, std::string_view bytes) {
            paths.push_back(path);
            EXPECT_TRUE(bytes.starts_with("%PDF")) << path;
        });
    ASSERT_EQ(written.size(), 2u);
    // File names come from the guide's number in the result, and the portal's document follows the
    // guides.
    EXPECT_EQ(paths, (std::vector<fs::path>{folder.path() / "guia-1.pdf", folder.path() / "pdfGuias.pdf"}));
}

TEST(ResultSheetsInput, RefusesWhatIsNotAResult) {
    EXPECT_THROW(readResultGuides("<TConsLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>"), ResultReadError);
    EXPECT_THROW(readResultGuides("<TResultLote_GNRE"), ResultReadError);
    // A result without guides is still a result: it gives empty lists, not an exception.
    EXPECT_TRUE(readResultGuides("<TResultLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>").guides.empty());
}

TEST(ResultSheetsInput, Base64DecodesAndRefusesMalformedText) {
    EXPECT_EQ(decodeBase64("JVBERi0x"), "%PDF-1");
    EXPECT_EQ(decodeBase64("JVBE\nRi0xLg=="), "%PDF-1.");
    EXPECT_EQ(decodeBase64(""), "");
    EXPECT_FALSE(decodeBase64("JVB*").has_value());
    // Padding may stand only at the end, so "=" followed by more letters is malformed.
    EXPECT_FALSE(decodeBase64("JV==BE").has_value());
}

}  // namespace
}  // namespace kestrel::result_print
