// What the result offers besides the guides when the query asks for it: the guides
// as a PDF (pdfGuias) and the payment file (arquivoPagamento), both as base64 text.
#pragma once

#include <string>
#include <vector>

#include "guide_pdf.h"
#include "xml/xml_element.h"

namespace gnre_sim {

// The printable form of a result guide (layout 2.00 or 1.00) that has payment codes.
kestrel::guide_pdf::GuideSheet guideSheetOf(const XmlElement& resultGuia);

// Base64 of a PDF with one page per guide that has a codigoBarras; "" when none has.
std::string pdfGuiasOf(const std::vector<const XmlElement*>& resultGuias);

// Base64 of the payment file: a header line, then one line per payable guide,
// fields separated by ';': nossoNumero, ufFavorecida, valor, dataLimitePagamento,
// codigoBarras, linhaDigitavel. Lines end in CR LF. "" when no guide is payable.
std::string arquivoPagamentoOf(const std::vector<const XmlElement*>& resultGuias);

std::string base64(std::string_view bytes);

}  // namespace gnre_sim
