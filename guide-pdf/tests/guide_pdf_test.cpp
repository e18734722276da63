/*
 * Checks the guide sheets from the outside: two sample sheets become one PDF, and the poppler
 * command-line tools turn it back into page facts, text and grey pixels that are compared with the
 * input. The barcode takes the longest path: a pixel row becomes run widths, the runs become
 * digits, and the digits must equal the code that went in. The decoder and the check digit sum are
 * written out here, so the bars are not judged by the code that drew them. The tests outside the
 * fixture call the library directly and need no tools.
 */
#include "guide_pdf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "itf_barcode.h"
#include "kestrel/testing/temporary_folder.h"

namespace kestrel::guide_pdf {
namespace {

using kestrel::testing::readFile;
using kestrel::testing::TemporaryFolder;

constexpr int kDpi = 300;

// A collection code with valid check digits (value 1.234,56, body 0029).
constexpr std::string_view kCode = "85620000012345600292026061526000000000001010";
// The 44 digits of kCode in four blocks of 11, each followed by its own modulo 10 digit.
constexpr std::string_view kLine = "856200000128345600292022606152600007000000010108";
// A second one: value 45,90.
constexpr std::string_view kOtherCode = "85610000000459000292026063026000000000002010";

// Modulo 10 of the collection code: weights 2,1,2,1... from the right, digits of products added.
int modulo10(std::string_view digits) {
    // Traced for 85620000012, the first block of kLine: from the right the non-zero terms are
    // 4+1+2+3+5+7 = 22 (6 doubled is 12 and counts 1+2, 8 doubled is 16 and counts 1+6), so the
    // digit is 10 - 2 = 8.
    int sum = 0;
    int weight = 2;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const int product = (*it - '0') * weight;
        sum += product / 10 + product % 10;
        weight = 3 - weight;
    }
    // The outer remainder gives 0 instead of 10 when the sum is already a multiple of ten.
    return (10 - sum % 10) % 10;
}

GuideSheet sheet(std::string_view code, std::string valor, std::string uf) {
    GuideSheet guide;
    guide.ufFavorecida = std::move(uf);
    guide.receita = "100099";
    guide.emitenteNome = "Comércio de Peças Exemplo Ltda";
    guide.emitenteDocumento = "11222333000181";
    guide.dataVencimento = "2026-06-15";
    guide.dataLimitePagamento = "2026-06-15";
    guide.valorPrincipal = valor;
    guide.valorTotal = valor;
    // The typeable line is that of kCode whatever the barcode, so its text is checked on the first
    // page only.
    guide.linhaDigitavel = std::string(kLine);
    guide.codigoBarras = std::string(code);
    guide.informacoes = {"Guia de teste"};
    guide.aviso = "Guia simulada, sem valor fiscal";
    return guide;
}

bool toolPresent(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string run(const std::string& command, const std::filesystem::path& output) {
    // Standard error goes into the same file, so the exception can quote what the tool complained
    // about. The path stands between single quotes and must not contain one.
    if (std::system((command + " > '" + output.string() + "' 2>&1").c_str()) != 0) {
        throw std::runtime_error(command + " failed: " + readFile(output));
    }
    return readFile(output);
}

// The value of a "Name:   value" line of pdfinfo.
std::string infoField(const std::string& info, const std::string& name) {
    const auto start = info.find(name + ":");
    if (start == std::string::npos) {
        return {};
    }
    // The search starts after the colon and skips the padding, so "Pages:   2" gives "2".
    const auto value = info.find_first_not_of(' ', start + name.size() + 1);
    return info.substr(value, info.find('\n', value) - value);
}

// One row of a binary PGM (P5) image, dark pixels as true.
std::vector<bool> pgmRow(const std::filesystem::path& file, double rowFraction) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // The extraction above stops right after the maximum value; this drops the one whitespace
    // character that separates the header from the pixels. Without it the row would be read one
    // pixel off.
    in.get();
    if (magic != "P5" || maxValue != 255) {
        throw std::runtime_error("not an 8-bit PGM: " + file.string());
    }
    const auto row = static_cast<std::streamoff>(rowFraction * height);
    // A maximum of 255 means one byte per pixel, so a row starts at row * width bytes into the
    // pixels.
    in.seekg(row * width, std::ios::cur);
    std::vector<bool> dark;
    for (int x = 0; x < width; ++x) {
        dark.push_back(in.get() < 128);
    }
    return dark;
}

// ITF read back from pixel runs, with its own table: the narrow/wide pattern of each digit.
std::string decodeItf(const std::vector<int>& runs) {
    // The index is the digit. Each pattern has five elements, two of them wide.
    static const std::array<std::string, 10> patterns{"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                                      "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};
    // Four start elements, three stop elements and ten per digit pair: 44 digits need 4 + 22 * 10
    // + 3 = 227 runs. The check also keeps an empty list away from the minimum and maximum below.
    if (runs.size() < 7 || (runs.size() - 7) % 10 != 0) {
        return "bad element count " + std::to_string(runs.size());
    }
    const auto [narrowest, widest] = std::minmax_element(runs.begin(), runs.end());
    // The midpoint tolerates a pixel of rounding: with narrow runs of 3 and wide ones of 9 the
    // limit is 6. If all runs are equal they all count as narrow, and the stop check fails.
    const double threshold = (*narrowest + *widest) / 2.0;
    std::string kinds;
    for (int run : runs) {
        kinds += run > threshold ? 'W' : 'N';
    }
    if (kinds.substr(0, 4) != "NNNN" || kinds.substr(kinds.size() - 3) != "WNN") {
        return "bad start or stop: " + kinds;
    }
    const auto digitOf = [&](const std::string& pattern) {
        for (std::size_t d = 0; d < patterns.size(); ++d) {
            if (patterns[d] == pattern) {
                return static_cast<char>('0' + d);
            }
        }
        // An unknown pattern leaves a mark in its place, so the failed comparison shows which
        // digit was unreadable.
        return '?';
    };
    std::string digits;
    // Starts after the four start elements and ends before the three stop elements. In each group
    // of ten, the even offsets are the bars of the first digit and the odd ones the spaces of the
    // second.
    for (std::size_t i = 4; i + 3 < kinds.size(); i += 10) {
        std::string bars, spaces;
        for (std::size_t k = 0; k < 5; ++k) {
            bars += kinds[i + 2 * k];
            spaces += kinds[i + 2 * k + 1];
        }
        digits += digitOf(bars);
        digits += digitOf(spaces);
    }
    return digits;
}

struct Scan {
    std::vector<int> runs;  // widths of bars and spaces, from the first bar to the last
    int lightBefore = 0;    // light pixels before the first bar
};

Scan scanBarcodeRow(const std::filesystem::path& pgm) {
    const auto placement = barcodePlacement();
    const double pageHeight = 841.89;
    // Image rows count from the top of the page, so the middle of the bars is divided by the A4
    // height in points, whatever the resolution.
    const auto row = pgmRow(pgm, (placement.top + placement.height / 2) / pageHeight);
    const auto first = std::find(row.begin(), row.end(), true);
    // base() points one past the last dark pixel. On a row without any, last is the row's
    // beginning, the loop does not run, and decodeItf reports 0 elements.
    const auto last = std::find(row.rbegin(), row.rend(), true).base();
    Scan scan;
    scan.lightBefore = static_cast<int>(first - row.begin());
    for (auto it = first; it < last;) {
        const auto end = std::find(it, last, !*it);
        scan.runs.push_back(static_cast<int>(end - it));
        it = end;
    }
    return scan;
}

class GuidePdfRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!toolPresent("pdfinfo") || !toolPresent("pdftotext") || !toolPresent("pdftoppm")) {
            // A skip in SetUp also keeps the test body from running, so a machine without the
            // tools reports skipped tests, not failed ones.
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm) not installed";
        }
        pdf_ = folder_.write(
            "guias.pdf", renderGuidesPdf({sheet(kCode, "1234.56", "BA"), sheet(kOtherCode, "45.90", "PE")}));
    }

    TemporaryFolder folder_;
    std::filesystem::path pdf_;
};

TEST_F(GuidePdfRender, IsAValidPdfWithOnePagePerGuideAndTheirTexts) {
    const auto info = run("pdfinfo '" + pdf_.string() + "'", folder_.path() / "info.txt");
    EXPECT_EQ(infoField(info, "Pages"), "2") << info;
    EXPECT_EQ(infoField(info, "Title"), "Guias GNRE") << info;
    EXPECT_EQ(infoField(info, "Page size"), "595.28 x 841.89 pts (A4)") << info;

    const auto first = run("pdftotext -f 1 -l 1 '" + pdf_.string() + "' -", folder_.path() / "p1.txt");
    const auto second = run("pdftotext -f 2 -l 2 '" + pdf_.string() + "' -", folder_.path() / "p2.txt");
    for (const auto* expected :
         {"Guia 1 de 2", "BA", "1.234,56", "15/06/2026", "Comércio de Peças Exemplo Ltda",
          "85620000012-8 34560029202-2 60615260000-7 00000001010-8", "Guia simulada, sem valor fiscal"}) {
        EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
    }
    EXPECT_NE(second.find("Guia 2 de 2"), std::string::npos) << second;
    EXPECT_NE(second.find("45,90"), std::string::npos) << second;
    // The first guide's amount must not turn up on the second page.
    EXPECT_EQ(second.find("1.234,56"), std::string::npos) << second;
}

// The bars as a scanner sees them: rendered at 300 dpi, read along one row, decoded
// with the ITF table, and the collection code's general check digit verified.
TEST_F(GuidePdfRender, BarsReadBackAsTheCollectionCode) {
    const std::pair<int, std::string_view> pages[] = {{1, kCode}, {2, kOtherCode}};
    for (const auto& [page, code] : pages) {
        const auto prefix = folder_.path() / ("p" + std::to_string(page));
        // With -singlefile the tool adds no page number to the name, so the image is exactly the
        // prefix plus ".pgm".
        run("pdftoppm -gray -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
                std::to_string(page) + " -singlefile '" + pdf_.string() + "' '" + prefix.string() + "'",
            folder_.path() / "ppm.txt");
        const auto scan = scanBarcodeRow(prefix.string() + ".pgm");
        const auto digits = decodeItf(scan.runs);

        EXPECT_EQ(digits, code) << "page " << page;
        // Stops the test here on a failed decoding, because the next check indexes the fourth
        // digit.
        ASSERT_EQ(digits.size(), 44u);
        // The fourth digit checks the other 43, so it is left out of the sum.
        EXPECT_EQ(digits[3] - '0', modulo10(digits.substr(0, 3) + digits.substr(4))) << "general check digit";
        // The module width is in points, 72 to the inch: 0.72 points would be 3 pixels at 300 dpi.
        // The light margin must be at least ten modules.
        const double modulePixels = barcodePlacement().moduleWidth * kDpi / 72;
        EXPECT_GE(scan.lightBefore, 10 * modulePixels) << "quiet zone";
    }
}

TEST(ItfBarcode, StartsAndStopsWithTheFixedPatternsAndCodesPairs) {
    const auto elements = itfElements("12");
    ASSERT_EQ(elements.size(), 4u + 10u + 3u);
    // "1" = WNNNW in the bars, "2" = NWNNW in the spaces, interleaved.
    const int expected[] = {1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1, 1, 3, 3, 3, 1, 1};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_EQ(elements[i].modules, expected[i]) << i;
        EXPECT_EQ(elements[i].isBar, i % 2 == 0) << i;
    }
    // A pair has four wide elements of 3 modules and six narrow ones, 18 in all; the start takes 4
    // and the stop 3 + 1 + 1.
    EXPECT_EQ(itfWidthModules(kCode), 4 + 22 * 18 + 5);
}

TEST(ItfBarcode, RefusesWhatItCannotCode) {
    // Empty, an odd count, a letter and a space. The last two have an even length, so only the
    // character itself can be the reason.
    for (const auto* digits : {"", "123", "12a4", "12 4"}) {
        EXPECT_THROW(itfElements(digits), std::invalid_argument) << digits;
    }
}

TEST(GuidePdf, RefusesNoGuidesAndABarcodeThatIsNot44Digits) {
    EXPECT_THROW(renderGuidesPdf({}), std::invalid_argument);
    // The sheet is otherwise like the one the fixture renders, so the missing 44th digit is what
    // gets it refused.
    auto shortCode = sheet(kCode, "1.00", "BA");
    shortCode.codigoBarras.pop_back();
    EXPECT_THROW(renderGuidesPdf({shortCode}), std::invalid_argument);
}

TEST(GuidePdf, FormatsTheTextsAsPrinted) {
    // Text in another form comes back unchanged: one decimal place, letters, a date already turned
    // round, a line that is too short.
    const std::pair<std::string, std::string> cases[] = {
        {formatAmount("1234567.89"), "1.234.567,89"},
        {formatAmount("45.90"), "45,90"},
        {formatAmount("0.05"), "0,05"},
        {formatAmount("12"), "12,00"},
        {formatAmount("12.5"), "12.5"},
        {formatAmount("abc"), "abc"},
        {formatDate("2021-06-15"), "15/06/2021"},
        {formatDate("15/06/2021"), "15/06/2021"},
        {formatTypeableLine(kLine), "85620000012-8 34560029202-2 60615260000-7 00000001010-8"},
        {formatTypeableLine("123"), "123"},
    };
    for (const auto& [got, expected] : cases) {
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace kestrel::guide_pdf
