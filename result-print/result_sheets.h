// The printable guides of a batch result (TResultLote_GNRE): each payable guide as a
// sheet for the guide renderer (guide_pdf.h) with every field the result gives it, and
// what the portal sent beside the guides (pdfGuias, arquivoPagamento, decoded as they
// came; noticias). No Qt: kestrel guia-pdf, kestrel resultado, tessera and gnre-sim share it.
#pragma once

#include <guide_pdf.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::result_print {

// A result that cannot be read; what() is Portuguese.
class ResultReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PrintableGuide {
    int number = 0;  // position of the guide in the result, from 1
    guide_pdf::GuideSheet sheet;
};

// One item of the portal's news (noticias), as given.
struct PortalNews {
    std::string dhPublicacao;
    std::string titulo;
    std::string texto;
};

// One arquivoPagamento as it came: decoded when its text was base64, else the text itself,
// so that nothing the portal sent is dropped.
struct PaymentFile {
    std::string bytes;
    bool decoded = true;
};

struct ResultGuides {
    std::vector<PrintableGuide> guides;     // guides with a 44-digit codigoBarras, in result order
    std::vector<std::string> notPrinted;    // one Portuguese line per guide left out, and why
    std::vector<std::string> portalPdfs;    // the pdfGuias documents, decoded bytes
    std::vector<PaymentFile> paymentFiles;  // the arquivoPagamento files
    std::vector<PortalNews> news;           // noticias, in the order given
    std::vector<std::string> problems;      // pdfGuias that were not valid base64
};

// Reads a result (its payload, or a SOAP envelope holding it). Throws ResultReadError.
ResultGuides readResultGuides(std::string_view resultBytes);

// Standard base64 (RFC 4648), blanks and line ends ignored; nothing when malformed.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace kestrel::result_print
