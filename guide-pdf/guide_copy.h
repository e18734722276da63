// One copy of a guide, drawn in the third of the page that starts at `top`.
#pragma once

#include <cairo.h>

#include <string>

#include "guide_pdf.h"
#include "qr_symbol.h"

namespace kestrel::guide_pdf {

struct CopyHeading {
    std::string via;       // "1ª via Banco"...
    std::string position;  // "Guia 1 de 2"
};

// `qr` is the sheet's PIX symbol, or an empty symbol (size 0) when it has none.
void drawCopy(cairo_t* cr, double top, const GuideSheet& sheet, const CopyHeading& heading,
              const QrSymbol& qr);

}  // namespace kestrel::guide_pdf
