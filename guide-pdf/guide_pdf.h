// The printable GNRE guide: a PDF with one A4 page per guide, holding the state,
// the payer, the amounts, the typeable line and the ITF bar code of the 44-digit
// collection code, drawn to scale so that a bar code scanner reads it.
//
// Plain data in, PDF bytes out: no XML, no files. The simulator fills the sheets
// from the guides of a batch result; a host can fill them from a result it holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::guide_pdf {

// One guide as printed. Texts are UTF-8; empty fields are printed as blank boxes.
struct GuideSheet {
    std::string ufFavorecida;  // "BA"
    std::string receita;       // "100099"
    std::string detalhamentoReceita;
    std::string documentoOrigem;
    std::string referencia;         // "05/2021", as it should be printed
    std::string emitenteNome;       // razão social or name
    std::string emitenteDocumento;  // CNPJ, CPF or IE, digits as sent
    std::string emitenteEndereco;   // address, municipality and state on one line
    std::string destinatarioNome;
    std::string destinatarioDocumento;
    std::string dataVencimento;       // "YYYY-MM-DD" (printed dd/mm/yyyy)
    std::string dataLimitePagamento;  // "YYYY-MM-DD"
    std::string valorPrincipal;       // "1234.56" (printed 1.234,56)
    std::string valorTotal;           // "1234.56"
    std::string nossoNumero;
    std::string linhaDigitavel;            // 48 digits
    std::string codigoBarras;              // 44 digits: the ITF bar code
    std::vector<std::string> informacoes;  // complementary information, one line each
    std::string aviso;                     // printed across the top when not empty
};

// The PDF document, one page per sheet, in the order given. Throws
// std::invalid_argument when `sheets` is empty or a sheet's codigoBarras is not 44
// digits, and std::runtime_error when the PDF cannot be made.
std::string renderGuidesPdf(const std::vector<GuideSheet>& sheets);

// "85800000001-2 34560902131-5 00000000000-0 12345678901-2": the four blocks of the
// 48-digit line, each with its check digit after a hyphen. Other input comes back as it is.
std::string formatTypeableLine(std::string_view linhaDigitavel);

// "1234.56" -> "1.234,56"; other input comes back as it is.
std::string formatAmount(std::string_view amount);

// "2021-06-15" -> "15/06/2021"; other input comes back as it is.
std::string formatDate(std::string_view isoDate);

// Where and how big the bar code is drawn on each page, in PDF points (1/72 inch),
// measured from the page's top left corner. Tests use it to find the bars in a render.
struct BarcodePlacement {
    double left = 0;
    double top = 0;
    double moduleWidth = 0;  // width of a narrow element
    double height = 0;
};
BarcodePlacement barcodePlacement();

}  // namespace kestrel::guide_pdf
