// What the result offers besides the guides when the query asks for it: the guides
// as a PDF (pdfGuias) and the payment file (arquivoPagamento), both as base64 text.
// The sheets come from the same reader kestrel guia-pdf uses, over the result guides
// as they are written into the answer, so the simulator prints what a host would.
#pragma once

#include <string>
#include <vector>

#include "xml/xml_element.h"

namespace gnre_sim {

// Base64 of a PDF with one page (three copies) per guide that has a codigoBarras; ""
// when none has.
std::string pdfGuiasOf(const std::vector<const XmlElement*>& resultGuias);

// Base64 of the payment file: a header line, then one line per payable guide,
// fields separated by ';': nossoNumero, ufFavorecida, valor, dataLimitePagamento,
// codigoBarras, linhaDigitavel. Lines end in CR LF. "" when no guide is payable.
std::string arquivoPagamentoOf(const std::vector<const XmlElement*>& resultGuias);

std::string base64(std::string_view bytes);

}  // namespace gnre_sim
