/*
 * Renders a list of guides into a PDF held in a string, one page per guide. All sheets are checked
 * first; then each page draws its copies through drawCopy and adds the cut lines. Cairo hands its
 * output to a callback that appends to the string, which is complete only once the surface is
 * finished. The placement functions give the symbols' positions, and drawPix draws from
 * qrPlacement itself.
 */
#include "guide_pdf.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "guide_copy.h"
#include "guide_layout.h"
#include "itf_barcode.h"
#include "qr_symbol.h"

namespace kestrel::guide_pdf {
namespace {

using namespace layout;

using Cairo = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

constexpr std::array<const char*, kCopiesPerPage> kVias{"1ª via Banco", "2ª via Contribuinte",
                                                        "3ª via Contribuinte/Fisco"};

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool isCollectionCode(const std::string& digits) {
    return digits.size() == 44 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void checkSheets(const std::vector<GuideSheet>& sheets) {
    // Runs before any drawing, so one bad guide rejects the whole batch and no partial PDF is
    // returned.
    if (sheets.empty()) {
        throw std::invalid_argument("no guide to print");
    }
    for (const auto& sheet : sheets) {
        if (!isCollectionCode(sheet.codigoBarras)) {
            throw std::invalid_argument("codigoBarras of a guide is not 44 digits: '" + sheet.codigoBarras +
                                        "'");
        }
    }
}

// Dashed lines across the page between the copies, where the payer cuts.
void drawCutLines(cairo_t* cr) {
    const double dashes[] = {4, 3};
    // Saving and restoring keeps the grey colour and the dashes from reaching the boxes of the
    // next page.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 0.5);
    cairo_set_dash(cr, dashes, 2, 0);
    // Starts at 1, since the top of copy 0 is the edge of the page.
    for (int copy = 1; copy < kCopiesPerPage; ++copy) {
        cairo_move_to(cr, 0, copyTop(copy));
        cairo_line_to(cr, kPageWidth, copyTop(copy));
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawPage(cairo_t* cr, const GuideSheet& sheet, int number, int count) {
    // Encoded once per sheet and shared by its copies; without a payload the symbol has size 0 and
    // drawPix skips it.
    const QrSymbol qr = sheet.qrcodePayload.empty() ? QrSymbol{} : encodeQr(sheet.qrcodePayload);
    const std::string position = "Guia " + std::to_string(number) + " de " + std::to_string(count);
    for (int copy = 0; copy < kCopiesPerPage; ++copy) {
        drawCopy(cr, copyTop(copy), sheet, {kVias[static_cast<std::size_t>(copy)], position}, qr);
    }
    drawCutLines(cr);
}

}  // namespace

BarcodePlacement barcodePlacement(int copy) {
    return {kMargin + kQuietZoneModules * kBarModuleWidth, copyTop(copy) + kBarTop, kBarModuleWidth,
            kBarHeight};
}

QrPlacement qrPlacement(int copy, int modules) {
    // The quiet zone lies inside the column's left edge for every version a payment uses.
    const double size = std::max(kQrSize, kQrSmallestModule * std::max(1, modules));
    const double module = size / std::max(1, modules);
    return {kQrColumnLeft + kQrQuietZoneModules * module, copyTop(copy) + kQrTop, size};
}

std::string renderGuidesPdf(const std::vector<GuideSheet>& sheets) {
    checkSheets(sheets);
    // Declared before the surface, so it is destroyed after it; the callback writes into this
    // string.
    std::string pdf;
    Surface surface(cairo_pdf_surface_create_for_stream(appendToString, &pdf, kPageWidth, kPageHeight),
                    cairo_surface_destroy);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Guias GNRE");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "kestrel");
    Cairo cr(cairo_create(surface.get()), cairo_destroy);
    const int count = static_cast<int>(sheets.size());
    for (int i = 0; i < count; ++i) {
        const auto& sheet = sheets[static_cast<std::size_t>(i)];
        // A sheet's own number and total take precedence over its place in this list.
        drawPage(cr.get(), sheet, sheet.guiaNumero > 0 ? sheet.guiaNumero : i + 1,
                 sheet.guiaTotal > 0 ? sheet.guiaTotal : count);
        cairo_show_page(cr.get());
    }
    // Read while the context still exists, as the next line destroys it.
    const auto drawing = cairo_status(cr.get());
    cr.reset();
    // Makes cairo write out the rest of the document, so the surface status and the string are
    // final only after this call.
    cairo_surface_finish(surface.get());
    const auto finishing = cairo_surface_status(surface.get());
    if (drawing != CAIRO_STATUS_SUCCESS || finishing != CAIRO_STATUS_SUCCESS) {
        const auto failure = drawing != CAIRO_STATUS_SUCCESS ? drawing : finishing;
        throw std::runtime_error(std::string("PDF rendering failed: ") + cairo_status_to_string(failure));
    }
    return pdf;
}

}  // namespace kestrel::guide_pdf
