/*
 * Draws each guide on its own PDF page with cairo and collects the bytes in a string.
 * renderGuidesPdf checks the whole batch first, then has drawPage fill one page after another. The
 * rows of a page are stacked, each returning its bottom edge as the top of the next, while the
 * typeable line and the bar code stand at fixed heights. Drawing errors are not tested call by
 * call: cairo keeps them in the context and the surface, which are asked at the end.
 */
#include "guide_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

#include "itf_barcode.h"

namespace kestrel::guide_pdf {
namespace {

constexpr double kPageWidth = 595.28;  // A4 in points
constexpr double kPageHeight = 841.89;
constexpr double kMargin = 40;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kFieldHeight = 30;
constexpr std::string_view kFont = "DejaVu Sans";
constexpr std::string_view kMonoFont = "DejaVu Sans Mono";

// 0.254 mm per module gives a 103 mm code for 44 digits, the size collection slips use.
constexpr double kModuleWidth = 0.72;
constexpr double kBarcodeHeight = 37;  // 13 mm
constexpr double kBarcodeTop = 560;

using Cairo = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// Empty text passes, so callers test the length themselves. The unsigned char parameter matters
// because isdigit is undefined for negative values, which UTF-8 bytes can be as plain char.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Cairo delivers the PDF in pieces, so each call appends. The closure is the string in
// renderGuidesPdf, which has to outlive the surface.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The family is copied because cairo needs a terminated string, which a string_view does not
// promise. The font stays set until the next call, so text has to be measured after the useFont it
// will be drawn with.
void useFont(cairo_t* cr, std::string_view family, double size, bool bold = false) {
    cairo_select_font_face(cr, std::string(family).c_str(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double textWidth(cairo_t* cr, const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance counts trailing blanks too, unlike the width of the ink.
    return extents.x_advance;
}

// Cuts whole UTF-8 characters off the end until the text fits.
std::string fitted(cairo_t* cr, std::string text, double width) {
    while (!text.empty() && textWidth(cr, text) > width) {
        do {
            text.pop_back();
        } while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
        if (!text.empty()) {
            text.pop_back();
        }
    }
    return text;
}

// y is the baseline of the text, not its top.
void showText(cairo_t* cr, double x, double y, const std::string& text) {
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// The shares of a row have to add up to 1 for its boxes to span the content width; drawRow does
// not check this. A share of 0.16 gives a box of about 82.4 points out of 515.28.
struct Field {
    std::string_view label;
    std::string value;
    double share;  // part of the row's width
};

// A row of labelled boxes across the content width.
double drawRow(cairo_t* cr, double top, const std::vector<Field>& fields) {
    double x = kMargin;
    for (const auto& field : fields) {
        const double width = kContentWidth * field.share;
        cairo_set_line_width(cr, 0.6);
        cairo_rectangle(cr, x, top, width, kFieldHeight);
        cairo_stroke(cr);
        useFont(cr, kFont, 6.5);
        showText(cr, x + 3, top + 8, std::string(field.label));
        useFont(cr, kFont, 9.5, true);
        // Leaves 3 points of padding on each side. The value is cut to its box, but the label is
        // not, so a label has to be short enough for its share.
        showText(cr, x + 3, top + 23, fitted(cr, field.value, width - 6));
        x += width;
    }
    return top + kFieldHeight;
}

// Prints up to six lines and leaves out the rest. The box is 25 points high for no line or one,
// and 80 for six or more. Its outline uses the line width left set by drawRow.
double drawInformation(cairo_t* cr, double top, const std::vector<std::string>& lines) {
    constexpr std::size_t kMostLines = 6;
    const double height =
        14 + 11 * static_cast<double>(std::max<std::size_t>(1, std::min(lines.size(), kMostLines)));
    cairo_rectangle(cr, kMargin, top, kContentWidth, height);
    cairo_stroke(cr);
    useFont(cr, kFont, 6.5);
    showText(cr, kMargin + 3, top + 8, "Informações Complementares");
    useFont(cr, kFont, 8.5);
    for (std::size_t i = 0; i < lines.size() && i < kMostLines; ++i) {
        showText(cr, kMargin + 3, top + 19 + 11 * static_cast<double>(i),
                 fitted(cr, lines[i], kContentWidth - 6));
    }
    return top + height;
}

// Spaces are not drawn but still move x, which keeps the next bar in place. The 405 modules of a
// 44-digit code take 291.6 points at 0.72 each.
void drawBarcode(cairo_t* cr, std::string_view digits) {
    const auto placement = barcodePlacement();
    double x = placement.left;
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const auto& element : itfElements(digits)) {
        const double width = element.modules * placement.moduleWidth;
        if (element.isBar) {
            cairo_rectangle(cr, x, placement.top, width, placement.height);
        }
        x += width;
    }
    // The bars form a single path, painted here at once.
    cairo_fill(cr);
}

void drawPage(cairo_t* cr, const GuideSheet& sheet, std::size_t number, std::size_t count) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (!sheet.aviso.empty()) {
        useFont(cr, kFont, 9, true);
        cairo_set_source_rgb(cr, 0.7, 0, 0);
        showText(cr, kMargin, 42, fitted(cr, sheet.aviso, kContentWidth));
        // Back to black, or the title and the rows below would be printed in red too.
        cairo_set_source_rgb(cr, 0, 0, 0);
    }
    useFont(cr, kFont, 13, true);
    showText(cr, kMargin, 66, "GNRE — Guia Nacional de Recolhimento de Tributos Estaduais");
    useFont(cr, kFont, 8);
    showText(cr, kMargin, 80, "Guia " + std::to_string(number) + " de " + std::to_string(count));

    // Six rows of 30 points end at 270 and the information box adds at most 80, so the stacked
    // part ends by 350, clear of the typeable line's label at 526. New rows use up this gap.
    double top = 90;
    top = drawRow(cr, top,
                  {{"UF Favorecida", sheet.ufFavorecida, 0.16},
                   {"Código da Receita", sheet.receita, 0.2},
                   {"Detalhamento da Receita", sheet.detalhamentoReceita, 0.24},
                   {"Documento de Origem", sheet.documentoOrigem, 0.4}});
    top = drawRow(cr, top,
                  {{"Contribuinte Emitente", sheet.emitenteNome, 0.7},
                   {"CNPJ/CPF/Inscrição Estadual", sheet.emitenteDocumento, 0.3}});
    top = drawRow(cr, top, {{"Endereço", sheet.emitenteEndereco, 1.0}});
    top = drawRow(cr, top,
                  {{"Contribuinte Destinatário", sheet.destinatarioNome, 0.7},
                   {"CNPJ/CPF/Inscrição Estadual", sheet.destinatarioDocumento, 0.3}});
    top = drawRow(cr, top,
                  {{"Referência", sheet.referencia, 0.25},
                   {"Data de Vencimento", formatDate(sheet.dataVencimento), 0.25},
                   {"Nosso Número", sheet.nossoNumero, 0.5}});
    top = drawRow(cr, top,
                  {{"Valor Principal (R$)", formatAmount(sheet.valorPrincipal), 0.34},
                   {"Total a Recolher (R$)", formatAmount(sheet.valorTotal), 0.33},
                   {"Pagar até", formatDate(sheet.dataLimitePagamento), 0.33}});
    drawInformation(cr, top, sheet.informacoes);

    useFont(cr, kFont, 7);
    showText(cr, kMargin, kBarcodeTop - 34, "Linha digitável");
    useFont(cr, kMonoFont, 11, true);
    showText(cr, kMargin, kBarcodeTop - 18, formatTypeableLine(sheet.linhaDigitavel));
    drawBarcode(cr, sheet.codigoBarras);
    useFont(cr, kMonoFont, 7);
    showText(cr, barcodePlacement().left, kBarcodeTop + kBarcodeHeight + 10, sheet.codigoBarras);
}

// Runs before anything is drawn, so one bad sheet rejects the batch. The fixed 44 digits also meet
// the even count that itfElements demands, so drawBarcode does not throw halfway through a page.
void checkSheets(const std::vector<GuideSheet>& sheets) {
    if (sheets.empty()) {
        throw std::invalid_argument("no guide to print");
    }
    for (const auto& sheet : sheets) {
        if (sheet.codigoBarras.size() != 44 || !allDigits(sheet.codigoBarras)) {
            throw std::invalid_argument("codigoBarras of a guide is not 44 digits: '" + sheet.codigoBarras +
                                        "'");
        }
    }
}

}  // namespace

BarcodePlacement barcodePlacement() {
    // The quiet zone is added to the page margin: 40 + 10 * 0.72 puts the first bar at 47.2
    // points.
    return {kMargin + kQuietZoneModules * kModuleWidth, kBarcodeTop, kModuleWidth, kBarcodeHeight};
}

std::string formatTypeableLine(std::string_view line) {
    if (line.size() != 48 || !allDigits(line)) {
        return std::string(line);
    }
    std::string out;
    // A block is 11 digits and its check digit, which is set apart but not verified. Block 1 takes
    // positions 12 to 22 and puts position 23 after the hyphen.
    for (std::size_t block = 0; block < 4; ++block) {
        if (block > 0) {
            out += ' ';
        }
        out += line.substr(block * 12, 11);
        out += '-';
        out += line[block * 12 + 11];
    }
    return out;
}

std::string formatAmount(std::string_view amount) {
    const auto point = amount.find('.');
    const auto whole = amount.substr(0, point);
    // Without a point the cents are taken as zero, so "1234" becomes "1.234,00". With one, exactly
    // two digits must follow: "1234.5" comes back unchanged, as does a signed amount.
    const auto cents = point == std::string_view::npos ? std::string_view("00") : amount.substr(point + 1);
    if (whole.empty() || cents.size() != 2 || !allDigits(whole) || !allDigits(cents)) {
        return std::string(amount);
    }
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A separator goes in where the digits still to come are a multiple of three: in "1234"
        // that is before the 2. The i > 0 test keeps "123" from starting with one.
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            out += '.';
        }
        out += whole[i];
    }
    return out + "," + std::string(cents);
}

std::string formatDate(std::string_view iso) {
    // An empty date fails the length test and comes back empty, which prints as a blank box.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') {
        return std::string(iso);
    }
    return std::string(iso.substr(8, 2)) + "/" + std::string(iso.substr(5, 2)) + "/" +
           std::string(iso.substr(0, 4));
}

std::string renderGuidesPdf(const std::vector<GuideSheet>& sheets) {
    checkSheets(sheets);
    // Declared before the surface so that it is destroyed after it: cairo may still write to it
    // while the surface is being closed.
    std::string pdf;
    Surface surface(cairo_pdf_surface_create_for_stream(appendToString, &pdf, kPageWidth, kPageHeight),
                    cairo_surface_destroy);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Guias GNRE");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "kestrel");
    Cairo cr(cairo_create(surface.get()), cairo_destroy);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        drawPage(cr.get(), sheets[i], i + 1, sheets.size());
        cairo_show_page(cr.get());
    }
    // Read before the reset, which gives up the context and its status with it. After an error
    // cairo ignores further drawing, so one check covers all the pages.
    const auto drawing = cairo_status(cr.get());
    cr.reset();
    // Finishing writes out the rest of the document through appendToString; until then pdf is
    // incomplete.
    cairo_surface_finish(surface.get());
    const auto finishing = cairo_surface_status(surface.get());
    if (drawing != CAIRO_STATUS_SUCCESS || finishing != CAIRO_STATUS_SUCCESS) {
        // A drawing error comes first, since it is the earlier of the two.
        const auto failure = drawing != CAIRO_STATUS_SUCCESS ? drawing : finishing;
        throw std::runtime_error(std::string("PDF rendering failed: ") + cairo_status_to_string(failure));
    }
    return pdf;
}

}  // namespace kestrel::guide_pdf
