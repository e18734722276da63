// The printable GNRE guide as payers print it: each A4 page holds the three copies of
// one guide ("1ª via Banco", "2ª via Contribuinte", "3ª via Contribuinte/Fisco") with
// cut lines between them. Every copy carries the guide's fields, the typeable line, the
// ITF bar code of the 44-digit collection code drawn to scale so that a scanner reads
// it, and, when the guide can be paid by PIX, its QR code and "copia e cola" text.
//
// Plain data in, PDF bytes out: no XML, no files. result_print fills the sheets from a
// batch result; the simulator and tessera print through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "print_format.h"

namespace kestrel::guide_pdf {

// A contributor as the guide names it. Values are the message's texts (UTF-8); the
// renderer punctuates CNPJ, CPF and CEP and names the municipality's code.
struct SheetParty {
    std::string razaoSocial;
    std::string cnpj;
    std::string cpf;
    std::string ie;
    std::string endereco;
    std::string municipio;  // IBGE code (five digits) as sent
    std::string uf;
    std::string cep;
    std::string telefone;
};

struct SheetAmount {
    std::string tipo;   // "11" principal ICMS ... (amountLabel)
    std::string valor;  // "1234.56"
};

struct SheetExtraField {
    std::string codigo;
    std::string valor;
};

// One item (receita) of the guide.
struct SheetItem {
    std::string receita;
    std::string detalhamentoReceita;
    std::string produto;
    std::string documentoOrigemTipo;
    std::string documentoOrigem;  // printed whole: an access key has 44 characters
    std::string periodo;
    std::string mes;
    std::string ano;
    std::string parcela;
    std::string dataVencimento;  // "YYYY-MM-DD"
    std::string convenio;
    std::string numeroControle;
    std::string numeroControleFecp;
    std::vector<SheetAmount> valores;
    SheetParty destinatario;
    std::vector<SheetExtraField> camposExtras;
};

// One guide as printed. Empty fields are printed as blank boxes.
struct GuideSheet {
    int guiaNumero = 0;  // "Guia N de M" over the whole result; 0: the sheet's place in the document
    int guiaTotal = 0;   // 0: the number of sheets in the document
    std::string ufFavorecida;
    std::string tipoGnre;
    SheetParty emitente;
    std::vector<SheetItem> itens;     // the first in boxes, the others as lines below them
    std::string valorGNRE;            // "1234.56": the total to pay
    std::string dataPagamento;        // "YYYY-MM-DD"
    std::string dataLimitePagamento;  // "YYYY-MM-DD"
    std::string identificadorGuia;
    std::string nossoNumero;
    std::string linhaDigitavel;            // 48 digits
    std::string codigoBarras;              // 44 digits: the ITF bar code
    std::string qrcodePayload;             // PIX "copia e cola"; empty: no QR code
    std::vector<std::string> informacoes;  // complementary information, one line each
    std::string aviso;                     // printed in red on every copy when not empty
};

inline constexpr int kCopiesPerPage = 3;

// The PDF document, one page (three copies) per sheet, in the order given. Throws
// std::invalid_argument when `sheets` is empty, a sheet's codigoBarras is not 44 digits
// or its qrcodePayload cannot be coded, and std::runtime_error when the PDF cannot be made.
std::string renderGuidesPdf(const std::vector<GuideSheet>& sheets);

// Where and how big a symbol is drawn, in PDF points (1/72 inch) from the page's top
// left corner; copy is 0, 1 or 2 from the top. Tests use them to find the symbols in a render.
struct BarcodePlacement {
    double left = 0;
    double top = 0;
    double moduleWidth = 0;  // width of a narrow element
    double height = 0;
};
BarcodePlacement barcodePlacement(int copy);

struct QrPlacement {
    double left = 0;  // of the symbol, quiet zone not included
    double top = 0;
    double size = 0;  // side of the symbol
};
QrPlacement qrPlacement(int copy, int modules);

}  // namespace kestrel::guide_pdf
