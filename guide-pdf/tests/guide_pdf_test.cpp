#include "guide_pdf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "itf_barcode.h"
#include "kestrel/testing/temporary_folder.h"
#include "qr_symbol.h"

namespace kestrel::guide_pdf {
namespace {

using kestrel::testing::readFile;
using kestrel::testing::TemporaryFolder;

constexpr int kDpi = 300;
constexpr double kPageHeight = 841.89;

// A collection code with valid check digits (value 1.234,56, body 0029).
constexpr std::string_view kCode = "85620000012345600292026061526000000000001010";
constexpr std::string_view kLine = "856200000128345600292022606152600007000000010108";
// A second one: value 45,90.
constexpr std::string_view kOtherCode = "85610000000459000292026063026000000000002010";
// A PIX payload in BR Code form (fictitious), 178 characters.
constexpr std::string_view kPayload =
    "00020101021226870014br.gov.bcb.pix2565qr.example.invalid/cobv/9d36b84f-c70b-478f-b95c-12729b90ca25"
    "52040000530398654071234.565802BR5913SEFAZ EXEMPLO6008SALVADOR62070503***6304A1B2";
constexpr std::string_view kAccessKey = "35260612ABC34501DE35550010000001231000000129";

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
    guide.emitente.razaoSocial = "Comércio de Peças Exemplo Ltda";
    guide.emitente.cnpj = "12ABC34501DE35";
    guide.emitente.municipio = "50308";
    guide.emitente.uf = "SP";
    guide.emitente.cep = "01310100";
    SheetItem item;
    item.receita = "100099";
    item.documentoOrigemTipo = "22";
    item.documentoOrigem = std::string(kAccessKey);
    item.ano = "2026";
    item.dataVencimento = "2026-06-15";
    item.valores = {{"11", valor}};
    item.destinatario.razaoSocial = "Maria da Conceição";
    item.destinatario.cpf = "12345678909";
    guide.itens.push_back(item);
    guide.valorGNRE = valor;
    guide.dataLimitePagamento = "2026-06-15";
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

std::size_t occurrences(const std::string& text, std::string_view what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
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
    int lightBefore = 0;    // light pixels between the page's left edge and the first bar
};

// The row through the middle of one copy's bars, from the page's left edge to the end of
// the bars' right quiet zone: whatever else the copy draws beside them stays out.
Scan scanBarcodeRow(const std::filesystem::path& pgm, int copy, std::string_view code) {
    const auto placement = barcodePlacement(copy);
    auto row = pgmRow(pgm, (placement.top + placement.height / 2) / kPageHeight);
    const double right = placement.left + (itfWidthModules(code) + kQuietZoneModules) * placement.moduleWidth;
    row.resize(std::min(row.size(), static_cast<std::size_t>(right * kDpi / 72)));
    const auto first = std::find(row.begin(), row.end(), true);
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
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftoppm) not installed";
        }
        auto first = sheet(kCode, "1234.56", "BA");
        first.qrcodePayload = std::string(kPayload);
        auto second = sheet(kOtherCode, "45.90", "PE");
        second.guiaNumero = 3;  // the third guide of a result whose second was refused
        second.guiaTotal = 3;
        second.emitente.cnpj.clear();
        second.emitente.cpf = "12345678909";
        pdf_ = folder_.write("guias.pdf", renderGuidesPdf({first, second}));
    }

    std::filesystem::path renderPage(int page) {
        const auto prefix = folder_.path() / ("p" + std::to_string(page));
        run("pdftoppm -gray -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
                std::to_string(page) + " -singlefile '" + pdf_.string() + "' '" + prefix.string() + "'",
            folder_.path() / "ppm.txt");
        return prefix.string() + ".pgm";
    }

    std::string pageText(int page) {
        return run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                       pdf_.string() + "' -",
                   folder_.path() / "text.txt");
    }

    TemporaryFolder folder_;
    std::filesystem::path pdf_;
};

TEST_F(GuidePdfRender, EachPageHoldsTheThreeCopiesOfOneGuideWithItsFields) {
    const auto info = run("pdfinfo '" + pdf_.string() + "'", folder_.path() / "info.txt");
    EXPECT_EQ(infoField(info, "Pages"), "2") << info;
    EXPECT_EQ(infoField(info, "Title"), "Guias GNRE") << info;
    EXPECT_EQ(infoField(info, "Page size"), "595.28 x 841.89 pts (A4)") << info;

    const auto first = pageText(1);
    for (const auto* via : {"1ª via Banco", "2ª via Contribuinte", "3ª via Contribuinte/Fisco"}) {
        EXPECT_NE(first.find(via), std::string::npos) << via << "\n" << first;
    }
    // "2ª via Contribuinte" is also the start of the third copy's label.
    EXPECT_EQ(occurrences(first, "ª via"), 3u) << first;
    // The amount is the principal and the total, the date the due date and the deadline.
    EXPECT_EQ(occurrences(first, "1.234,56"), 6u) << first;
    EXPECT_EQ(occurrences(first, "15/06/2026"), 6u) << first;
    for (const std::string_view expected :
         {std::string_view("Guia 1 de 2"), std::string_view("Comércio de Peças Exemplo Ltda"), kAccessKey,
          std::string_view("12.ABC.345/01DE-35"), std::string_view("123.456.789-09"),
          std::string_view("01310-100"), std::string_view("código IBGE 50308"),
          std::string_view("85620000012-8 34560029202-2 60615260000-7 00000001010-8"),
          std::string_view("Guia simulada, sem valor fiscal"), std::string_view("Pagamento via PIX")}) {
        EXPECT_EQ(occurrences(first, expected), 3u) << expected << "\n" << first;
    }
    // The copia-e-cola text, broken into lines, is the payload once the breaks are gone.
    auto joined = first;
    std::erase(joined, '\n');
    EXPECT_EQ(occurrences(joined, kPayload), 3u) << first;

    const auto second = pageText(2);
    EXPECT_EQ(occurrences(second, "Guia 3 de 3"), 3u) << second;
    EXPECT_EQ(occurrences(second, "45,90"), 6u) << second;  // the principal and the total
    EXPECT_EQ(second.find("1.234,56"), std::string::npos) << second;
    EXPECT_EQ(second.find("Pagamento via PIX"), std::string::npos) << "no payload, no PIX box\n" << second;
}

TEST_F(GuidePdfRender, ReferenceAndAddressLeaveNoSeparatorBesideAMissingPart) {
    auto lone = sheet(kCode, "1.00", "SP");
    lone.itens[0].mes = "";
    lone.itens[0].ano = "2026";
    lone.itens[0].parcela = "2";
    pdf_ = folder_.write("lone.pdf", renderGuidesPdf({lone}));
    const auto text = pageText(1);
    EXPECT_EQ(occurrences(text, "2026 · parcela 2"), 3u) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_FALSE(line.starts_with("/") || line.starts_with("·") || line.starts_with(" ") ||
                     line.ends_with("/") || line.ends_with("· ") || line.ends_with("-"))
            << "'" << line << "'";
    }
}

// A name longer than its box, and information longer than a line, are wrapped, not cut.
TEST_F(GuidePdfRender, LongValuesArePrintedWhole) {
    auto wordy = sheet(kCode, "1.00", "SP");
    const std::string name =
        "Distribuidora de Autopeças e Acessórios Automotivos Exemplo Ltda";  // 60 characters
    const std::string note =
        "Recolhimento referente às notas fiscais 1001, 1002, 1003, 1004 e 1005 do período, conforme "
        "o protocolo ICMS 41/2008 e o convênio ICMS 142/2018, com a multa e os juros do atraso";
    wordy.emitente.razaoSocial = name;
    wordy.informacoes = {note};
    pdf_ = folder_.write("wordy.pdf", renderGuidesPdf({wordy}));
    auto text = pageText(1);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string squeezed;  // a line break may leave a blank beside another
    for (const char c : text) {
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) {
            squeezed += c;
        }
    }
    EXPECT_EQ(occurrences(squeezed, name), 3u) << squeezed;
    EXPECT_EQ(occurrences(squeezed, note), 3u) << squeezed;
    EXPECT_EQ(squeezed.find("…"), std::string::npos) << squeezed;
}

// The bars as a scanner sees them: rendered at 300 dpi, read along one row of each copy,
// decoded with the ITF table, and the collection code's general check digit verified.
TEST_F(GuidePdfRender, BarsOfEveryCopyReadBackAsTheCollectionCode) {
    const std::pair<int, std::string_view> pages[] = {{1, kCode}, {2, kOtherCode}};
    for (const auto& [page, code] : pages) {
        const auto pgm = renderPage(page);
        for (int copy = 0; copy < kCopiesPerPage; ++copy) {
            const auto scan = scanBarcodeRow(pgm, copy, code);
            const auto digits = decodeItf(scan.runs);
            EXPECT_EQ(digits, code) << "page " << page << ", copy " << copy;
            ASSERT_EQ(digits.size(), 44u);
            EXPECT_EQ(digits[3] - '0', modulo10(digits.substr(0, 3) + digits.substr(4)))
                << "general check digit";
            const double modulePixels = barcodePlacement(copy).moduleWidth * kDpi / 72;
            EXPECT_GE(scan.lightBefore, 10 * modulePixels) << "quiet zone";
        }
    }
}

// The QR codes as a phone's camera would: zbar finds them on the rendered page, one per
// copy, each holding the payload byte for byte.
TEST_F(GuidePdfRender, QrCodeOfEveryCopyReadsBackAsThePayload) {
    if (!toolPresent("zbarimg")) {
        GTEST_SKIP() << "zbarimg (zbar-tools) not installed";
    }
    const auto decoded = [&](int page) {
        const auto pgm = renderPage(page);
        const auto out = folder_.path() / "zbar.txt";
        // zbarimg exits 4 when it finds no symbol: not a failure here.
        std::system(("zbarimg --raw -q -Sdisable -Sqrcode.enable '" + pgm.string() + "' > '" + out.string() +
                     "' 2>/dev/null")
                        .c_str());
        std::vector<std::string> symbols;
        std::istringstream lines(readFile(out));
        for (std::string line; std::getline(lines, line);) {
            symbols.push_back(line);
        }
        return symbols;
    };
    EXPECT_EQ(decoded(1), std::vector<std::string>(kCopiesPerPage, std::string(kPayload)));
    EXPECT_TRUE(decoded(2).empty()) << "the guide without a payload has no QR code";
}

TEST(QrSymbol, CodesAtLevelMInTheSmallestVersionAndRefusesWhatItCannotHold) {
    const auto symbol = encodeQr(kPayload);
    // 178 bytes at level M need version 9: 17 + 4 * 9 modules a side.
    EXPECT_EQ(symbol.size, 53);
    EXPECT_EQ(symbol.dark.size(), 53u * 53u);
    EXPECT_TRUE(symbol.isDark(0, 0) && symbol.isDark(6, 6) && !symbol.isDark(7, 7)) << "finder pattern";
    EXPECT_EQ(encodeQr(std::string(512, 'a')).size, 17 + 4 * 18);  // the layout's longest payload
    EXPECT_THROW(encodeQr(""), std::invalid_argument);
    EXPECT_THROW(encodeQr(std::string(3000, 'x')), std::invalid_argument);
}

// The longest payload the layout allows still leaves its quiet zone, and 5 mm of paper a
// printer can reach, below the third copy's symbol.
TEST(QrSymbol, TheLargestSymbolStaysInsideThePrintableArea) {
    const int modules = encodeQr(std::string(512, 'a')).size;
    const auto place = qrPlacement(kCopiesPerPage - 1, modules);
    const double module = place.size / modules;
    EXPECT_GE(module * 25.4 / 72, 0.26) << "mm per module";
    EXPECT_LE(place.top + place.size + kQrQuietZoneModules * module, kPageHeight - 5 * 72 / 25.4);
    const auto small = qrPlacement(0, encodeQr(kPayload).size);
    EXPECT_NEAR(small.size * 25.4 / 72, 20, 0.1) << "about 2 cm";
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

TEST(GuidePdf, RefusesNoGuidesABarcodeThatIsNot44DigitsAndAnUncodablePayload) {
    EXPECT_THROW(renderGuidesPdf({}), std::invalid_argument);
    auto shortCode = sheet(kCode, "1.00", "BA");
    shortCode.codigoBarras.pop_back();
    EXPECT_THROW(renderGuidesPdf({shortCode}), std::invalid_argument);
    auto hugePayload = sheet(kCode, "1.00", "BA");
    hugePayload.qrcodePayload = std::string(3000, '0');
    EXPECT_THROW(renderGuidesPdf({hugePayload}), std::invalid_argument);
}

TEST(GuidePdf, FormatsTheTextsAsPrinted) {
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
        {formatTaxNumber("12ABC34501DE35"), "12.ABC.345/01DE-35"},
        {formatTaxNumber("11222333000181"), "11.222.333/0001-81"},
        {formatTaxNumber("12345678909"), "123.456.789-09"},
        {formatTaxNumber("12abc34501de35"), "12abc34501de35"},  // not a CNPJ as sent: left alone
        {formatTaxNumber("12ABC34501DEXX"), "12ABC34501DEXX"},  // check digits are digits
        {formatTaxNumber("123456"), "123456"},
        {formatCep("01310100"), "01310-100"},
        {formatCep("0131010"), "0131010"},
        {formatMunicipality("50308"), "código IBGE 50308"},
        {formatMunicipality("Recife"), "Recife"},
        {formatMunicipality(""), ""},
        {amountLabel("11"), "Principal ICMS"},
        {amountLabel("52"), "Atualização FECP"},
        {amountLabel("99"), "Valor tipo 99"},
    };
    for (const auto& [got, expected] : cases) {
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace kestrel::guide_pdf
