/*
 * Turns result guides into two base64 texts, a PDF and a payment file separated by semicolons.
 * Both go through printableGuides, which writes the guides as XML and parses them again, so a
 * guide the reader leaves out appears in neither.
 */
#include "answers/guide_print.h"

#include <openssl/evp.h>

#include <guide_pdf.h>
#include <result_sheets.h>

#include <string_view>

#include "xml/xml_writer.h"

namespace gnre_sim {
namespace {

namespace pdf = kestrel::guide_pdf;

// Printed on every simulated guide, so that nobody takes it for a real one.
constexpr std::string_view kSimulatedNotice = "GUIA SIMULADA PELO gnre-sim — SEM VALOR FISCAL, NÃO PAGUE";

// The guides as a result document, read back by the hosts' own reader.
kestrel::result_print::ResultGuides printableGuides(const std::vector<const XmlElement*>& resultGuias) {
    XmlElement root{"TResultLote_GNRE"};
    auto& resultado = root.add("resultado");
    for (const auto* guia : resultGuias) {
        resultado.children.push_back(*guia);
    }
    return kestrel::result_print::readResultGuides(writeGnreElement(root, kPlainStyle));
}

}  // namespace

std::string pdfGuiasOf(const std::vector<const XmlElement*>& resultGuias) {
    std::vector<pdf::GuideSheet> sheets;
    // The loop keeps the temporary result alive until it ends, so its sheets can be moved out
    // instead of copied.
    for (auto& guide : printableGuides(resultGuias).guides) {
        guide.sheet.aviso = std::string(kSimulatedNotice);
        sheets.push_back(std::move(guide.sheet));
    }
    return sheets.empty() ? std::string() : base64(pdf::renderGuidesPdf(sheets));
}

std::string arquivoPagamentoOf(const std::vector<const XmlElement*>& resultGuias) {
    std::string file = "nossoNumero;ufFavorecida;valor;dataLimitePagamento;codigoBarras;linhaDigitavel\r\n";
    const auto guides = printableGuides(resultGuias).guides;
    for (const auto& guide : guides) {
        const auto& sheet = guide.sheet;
        file += sheet.nossoNumero + ";" + sheet.ufFavorecida + ";" + sheet.valorGNRE + ";" +
                sheet.dataLimitePagamento + ";" + sheet.codigoBarras + ";" + sheet.linhaDigitavel + "\r\n";
    }
    // The header line is already in the file, so emptiness is judged by the guides and not by the
    // text.
    return guides.empty() ? std::string() : base64(file);
}

std::string base64(std::string_view bytes) {
    // Each 3 bytes, or part of them, take 4 characters: 4 bytes give 4 * ((4 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace gnre_sim
