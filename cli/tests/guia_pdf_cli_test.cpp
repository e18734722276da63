// kestrel guia-pdf, run as a process on the public sample results.
#include <gtest/gtest.h>
#include <guide_pdf.h>
#include <kestrel/testing/temporary_folder.h>
#include <result_sheets.h>

#include <cstdlib>

#include "process_runner.h"

namespace {

namespace fs = std::filesystem;
using kestrel::testing::readFile;
using kestrel::testing::runProcess;
using kestrel::testing::TemporaryFolderTest;

// The environment variable wins over the compiled-in macro of the same name; the quoted name is
// not expanded by the preprocessor, the bare one is. With the variable set to /data, a sample is
// looked up in /data/gnre/samples.
fs::path sample(const std::string& name) {
    const char* chosen = std::getenv("KESTREL_SHARED_DIR");
    // An unset variable gives null and an empty one gives "", and both fall back to the macro. The
    // null test must come first, because the second test dereferences the pointer.
    return fs::path(chosen && *chosen ? chosen : KESTREL_SHARED_DIR) / "gnre" / "samples" / name;
}

class GuiaPdf : public TemporaryFolderTest {
protected:
    // A skip raised in SetUp keeps the test body from running. The 403 sample stands for the whole
    // folder here; the others are not looked for.
    void SetUp() override {
        if (!fs::exists(sample(k403))) {
            GTEST_SKIP() << "no GNRE samples in ../shared/gnre";
        }
    }
    // Its guide 1 has a barcode and its guide 2 has none, so one run shows both the written and
    // the passed-over case.
    static constexpr const char* k403 =
        "constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml";
    // Carries what the other sample is not used for: a PDF and a payment file from the portal, and
    // a guide with a QR code payload.
    static constexpr const char* k402 =
        "constructed_resp_TResultLote_GNRE_402_pdfGuias_arquivoPagamento_qrcode_noticias_v213only.xml";
};

TEST_F(GuiaPdf, WritesOnePdfPerPayableGuideWithItsTypeableLine) {
    const auto out = folder().path() / "guias";
    const auto result =
        runProcess(KESTREL_PROGRAM, {"guia-pdf", sample(k403).string(), "--saida", out.string()});
    // ASSERT, since the checks below read files that a failed run would not have written.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("guia 1 (MG, receita 100099): " + (out / "guia-1.pdf").string()),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("guia 2: sem código de barras"), std::string::npos) << result.out;
    const auto pdf = readFile(out / "guia-1.pdf");
    EXPECT_TRUE(pdf.starts_with("%PDF")) << pdf.substr(0, 10);
    // Counts the folder's entries, the default-made iterator being the end: exactly one file means
    // that a guide without a barcode leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);

    // The checks above have already run at this point, and a failure among them still fails the
    // test despite the skip.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "pdftotext (poppler-utils) not installed: the PDF's text is not read";
    }
    const auto text = folder().file("guia-1.txt");
    ASSERT_EQ(std::system(("pdftotext '" + (out / "guia-1.pdf").string() + "' '" + text + "'").c_str()), 0);
    // The typeable line has 48 digits, four blocks of 12, each made of 11 barcode digits and a
    // check digit; the bars themselves hold 44.
    EXPECT_NE(readFile(text).find(
                  kestrel::guide_pdf::formatTypeableLine("858800000128345609021315012021061515202100010000")),
              std::string::npos)
        << readFile(text);
}

TEST_F(GuiaPdf, ThePortalsPdfGuiasAndPaymentFileAreSavedAsTheyCame) {
    const auto out = folder().path() / "guias";
    const auto result =
        runProcess(KESTREL_PROGRAM, {"guia-pdf", sample(k402).string(), "--saida", out.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The expected bytes come from reading the same sample through the result reader, and at(0)
    // throws if the sample lacks the item, which fails the test.
    const auto expected = kestrel::result_print::readResultGuides(readFile(sample(k402)));
    EXPECT_EQ(readFile(out / "pdfGuias.pdf"), expected.portalPdfs.at(0));
    EXPECT_EQ(readFile(out / "arquivoPagamento.txt"), expected.paymentFiles.at(0).bytes);
    EXPECT_NE(result.out.find("arquivoPagamento do portal: " + (out / "arquivoPagamento.txt").string()),
              std::string::npos)
        << result.out;
    // The portal's own PDF does not replace the guide that kestrel draws; both are written.
    EXPECT_TRUE(fs::exists(out / "guia-1.pdf"));
}

// The guide of a PIX result as a payer's phone and the bank's scanner read it: zbar finds
// on the printed page the QR code of every copy with the payload, and the ITF bars with the
// 44 digits.
TEST_F(GuiaPdf, APixGuidesPageHoldsThreeCopiesWhoseSymbolsReadBack) {
    if (std::system("command -v zbarimg >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm (poppler-utils) not installed";
    }
    const auto out = folder().path() / "guias";
    ASSERT_EQ(
        runProcess(KESTREL_PROGRAM, {"guia-pdf", sample(k402).string(), "--saida", out.string()}).exitCode,
        0);
    const auto page = folder().path() / "pagina";
    // With -singlefile, pdftoppm adds no page number to the name, and -gray makes it a .pgm. That
    // is why page has no extension and the next command appends one.
    ASSERT_EQ(std::system(("pdftoppm -gray -r 300 -singlefile '" + (out / "guia-1.pdf").string() + "' '" +
                           page.string() + "'")
                              .c_str()),
              0);
    const auto symbols = folder().file("simbolos.txt");
    // The exit status is not checked: if nothing is read, the file stays empty and the final
    // comparison fails.
    std::system(("zbarimg -q '" + page.string() + ".pgm' > '" + symbols + "' 2>/dev/null").c_str());
    const auto result = kestrel::result_print::readResultGuides(readFile(sample(k402)));
    const auto& guide = result.guides.at(0).sheet;
    // An empty payload would make the expected QR lines meaningless.
    ASSERT_FALSE(guide.qrcodePayload.empty());
    std::string expected;
    for (int copy = 0; copy < kestrel::guide_pdf::kCopiesPerPage; ++copy) {
        expected += "QR-Code:" + guide.qrcodePayload + "\n";
    }
    // zbar names a linear code once however often the page repeats it.
    expected += "I2/5:" + guide.codigoBarras + "\n";
    // Compares the whole output, so a missing copy, an extra symbol or a different order fails.
    // Three copies give three QR-Code lines and one I2/5 line.
    EXPECT_EQ(readFile(symbols), expected);
}

TEST_F(GuiaPdf, AFileThatIsNoResultIsRefused) {
    const auto query = sample("constructed_req_TConsLote_GNRE_incluirPDFGuias_S_v205.xml");
    const auto result =
        runProcess(KESTREL_PROGRAM, {"guia-pdf", query.string(), "--saida", folder().file("x")});
    // Exit code 10 marks input that is not a batch result, apart from the 1 given when the PDF
    // module is missing.
    EXPECT_EQ(result.exitCode, 10);
    EXPECT_NE(result.err.find("não é um resultado de lote"), std::string::npos) << result.err;
}

TEST_F(GuiaPdf, AKestrelWithoutItsPdfModuleSaysSoAndWritesNothing) {
    // The PDF writer is a module beside the executable (or in the installed library folder): a
    // kestrel copied alone elsewhere has neither.
    const auto alone = folder().path() / "sozinho" / "kestrel";
    fs::create_directories(alone.parent_path());
    // Only the executable is copied, so the module is absent from the folder beside it.
    fs::copy_file(KESTREL_PROGRAM, alone);
    const auto out = folder().path() / "guias";
    const auto result =
        runProcess(alone.string(), {"guia-pdf", sample(k403).string(), "--saida", out.string()});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // The match stops after the first path searched, leaving the rest of the message free to name
    // another place.
    EXPECT_NE(result.err.find("gerador de PDF das guias não encontrado (kestrel-guia-pdf.so, procurado em " +
                              (alone.parent_path() / "kestrel-guia-pdf.so").string()),
              std::string::npos)
        << result.err;
    // The output folder must not be created before the module has been found.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
