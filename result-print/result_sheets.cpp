/*
 * Turns the XML of a batch result into plain structs that can be printed or saved without touching
 * XML again. readResultGuides parses the bytes, finds the result element and sends each guia
 * through sheetOf, which picks the reader for its layout; both readers fill the same GuideSheet. A
 * guide then needs a 44-digit barcode to be kept as printable, otherwise a line in notPrinted says
 * why. The portal's documents go through decodeBase64 and the news is copied as text. An
 * unreadable document throws, while a bad guide or attachment is recorded and reading goes on.
 */
#include "result_sheets.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "kestrel/gnre_xml/gnre_elements.h"
#include "kestrel/gnre_xml/untrusted_xml.h"

namespace kestrel::result_print {
namespace {

constexpr const char* kHomologationNotice = "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";

using gnre_xml::child;
using gnre_xml::children;
using gnre_xml::content;
using gnre_xml::text;

// The element's text as it stands: the PIX payload keeps every byte, blanks included.
std::string verbatim(const xmlNode* node) {
    if (node == nullptr) {
        return {};
    }
    // libxml2 hands over a newly allocated string here, so it is copied into out before xmlFree
    // releases it.
    xmlChar* value = xmlNodeGetContent(node);
    std::string out = text(value);
    xmlFree(value);
    return out;
}

std::string attributeOf(const xmlNode* node, const char* name) {
    if (node == nullptr) {
        return {};
    }
    // Finds the attribute only when it has no namespace; the returned buffer belongs to the
    // caller, hence the copy and xmlFree.
    xmlChar* value = xmlGetNoNsProp(node, BAD_CAST name);
    std::string out = text(value);
    xmlFree(value);
    return out;
}

// Shared by both layouts, whose identification blocks use the same three element names. It assigns
// all three fields, so a caller with a better source for ie must set it afterwards.
void readIdentification(const xmlNode* identification, guide_pdf::SheetParty& party) {
    party.cnpj = content(child(identification, "CNPJ"));
    party.cpf = content(child(identification, "CPF"));
    party.ie = content(child(identification, "IE"));
}

// Layout 2.00: contribuinteEmitente or contribuinteDestinatario.
guide_pdf::SheetParty partyOf(const xmlNode* party) {
    guide_pdf::SheetParty out;
    readIdentification(child(party, "identificacao"), out);
    out.razaoSocial = content(child(party, "razaoSocial"));
    out.endereco = content(child(party, "endereco"));
    out.municipio = content(child(party, "municipio"));
    out.uf = content(child(party, "uf"));
    out.cep = content(child(party, "cep"));
    out.telefone = content(child(party, "telefone"));
    return out;
}

guide_pdf::SheetItem itemOf(const xmlNode* item) {
    guide_pdf::SheetItem out;
    out.receita = content(child(item, "receita"));
    out.detalhamentoReceita = content(child(item, "detalhamentoReceita"));
    out.produto = content(child(item, "produto"));
    // One element gives two fields: its tipo attribute is the kind of document and its text the
    // number.
    const xmlNode* origin = child(item, "documentoOrigem");
    out.documentoOrigemTipo = attributeOf(origin, "tipo");
    out.documentoOrigem = content(origin);
    const xmlNode* reference = child(item, "referencia");
    out.periodo = content(child(reference, "periodo"));
    out.mes = content(child(reference, "mes"));
    out.ano = content(child(reference, "ano"));
    out.parcela = content(child(reference, "parcela"));
    out.dataVencimento = content(child(item, "dataVencimento"));
    out.convenio = content(child(item, "convenio"));
    out.numeroControle = content(child(item, "numeroControle"));
    out.numeroControleFecp = content(child(item, "numeroControleFecp"));
    // An item may carry several valor elements; each keeps its tipo beside the amount, in document
    // order, because the amount alone does not say what it is.
    for (const xmlNode* value : children(item, "valor")) {
        out.valores.push_back({attributeOf(value, "tipo"), content(value)});
    }
    out.destinatario = partyOf(child(item, "contribuinteDestinatario"));
    for (const xmlNode* extra : children(child(item, "camposExtras"), "campoExtra")) {
        out.camposExtras.push_back({content(child(extra, "codigo")), content(child(extra, "valor"))});
    }
    return out;
}

void readLayout200(const xmlNode* guide, guide_pdf::GuideSheet& sheet) {
    sheet.ufFavorecida = content(child(guide, "ufFavorecida"));
    sheet.tipoGnre = content(child(guide, "tipoGnre"));
    sheet.emitente = partyOf(child(guide, "contribuinteEmitente"));
    for (const xmlNode* item : children(child(guide, "itensGNRE"), "item")) {
        sheet.itens.push_back(itemOf(item));
    }
    sheet.valorGNRE = content(child(guide, "valorGNRE"));
    sheet.dataPagamento = content(child(guide, "dataPagamento"));
    sheet.dataLimitePagamento = content(child(guide, "dataLimitePagamento"));
    sheet.identificadorGuia = content(child(guide, "identificadorGuia"));
    sheet.nossoNumero = content(child(guide, "nossoNumero"));
}

// Layout 1.00 (the c.. fields): one item, its amounts under the types of layout 2.00.
void readLayout100(const xmlNode* guide, guide_pdf::GuideSheet& sheet) {
    sheet.ufFavorecida = content(child(guide, "c01_UfFavorecida"));
    auto& issuer = sheet.emitente;
    // Has to come before c17 is read: readIdentification assigns ie too, and the value from c17 is
    // the one meant to stay. The recipient below follows the same order with c35 and c36.
    readIdentification(child(guide, "c03_idContribuinteEmitente"), issuer);
    issuer.razaoSocial = content(child(guide, "c16_razaoSocialEmitente"));
    issuer.ie = content(child(guide, "c17_inscricaoEstadualEmitente"));
    issuer.endereco = content(child(guide, "c18_enderecoEmitente"));
    issuer.municipio = content(child(guide, "c19_municipioEmitente"));
    issuer.uf = content(child(guide, "c20_ufEnderecoEmitente"));
    issuer.cep = content(child(guide, "c21_cepEmitente"));
    issuer.telefone = content(child(guide, "c22_telefoneEmitente"));
    guide_pdf::SheetItem item;
    item.receita = content(child(guide, "c02_receita"));
    item.detalhamentoReceita = content(child(guide, "c25_detalhamentoReceita"));
    item.produto = content(child(guide, "c26_produto"));
    item.documentoOrigemTipo = content(child(guide, "c28_tipoDocOrigem"));
    item.documentoOrigem = content(child(guide, "c04_docOrigem"));
    const xmlNode* reference = child(guide, "c05_referencia");
    item.periodo = content(child(reference, "periodo"));
    item.mes = content(child(reference, "mes"));
    item.ano = content(child(reference, "ano"));
    item.parcela = content(child(reference, "parcela"));
    item.dataVencimento = content(child(guide, "c14_dataVencimento"));
    item.convenio = content(child(guide, "c15_convenio"));
    // Layout 1.00 has one element per kind of amount where layout 2.00 has a tipo attribute, so
    // the pairs translate one into the other. A c06_valorPrincipal of 100.00 becomes {"11",
    // "100.00"}. Absent or empty amounts add no entry, and the order of the pairs is the order in
    // valores.
    for (const auto& [tipo, name] :
         {std::pair{"11", "c06_valorPrincipal"}, std::pair{"51", "c07_atualizacaoMonetaria"},
          std::pair{"41", "c08_juros"}, std::pair{"31", "c09_multa"}}) {
        if (auto value = content(child(guide, name)); !value.empty()) {
            item.valores.push_back({tipo, value});
        }
    }
    auto& recipient = item.destinatario;
    readIdentification(child(guide, "c35_idContribuinteDestinatario"), recipient);
    recipient.ie = content(child(guide, "c36_inscricaoEstadualDestinatario"));
    recipient.razaoSocial = content(child(guide, "c37_razaoSocialDestinatario"));
    recipient.municipio = content(child(guide, "c38_municipioDestinatario"));
    for (const xmlNode* extra : children(child(guide, "c39_camposExtras"), "campoExtra")) {
        item.camposExtras.push_back({content(child(extra, "codigo")), content(child(extra, "valor"))});
    }
    // item is moved from here, and recipient refers into it, so neither may be read after this
    // line.
    sheet.itens.push_back(std::move(item));
    sheet.valorGNRE = content(child(guide, "c10_valorTotal"));
    sheet.dataPagamento = content(child(guide, "c33_dataPagamento"));
    sheet.dataLimitePagamento = content(child(guide, "c29_dataLimitePagamento"));
    sheet.identificadorGuia = content(child(guide, "c42_identificadorGuia"));
    sheet.nossoNumero = content(child(guide, "c30_nossoNumero"));
    // Becomes the first line of informacoes, since sheetOf appends the informacoesComplementares
    // after this reader returns.
    if (const auto free = content(child(guide, "c23_informacoes")); !free.empty()) {
        sheet.informacoes.push_back(free);
    }
}

// Either sign is enough for layout 1.00: the c01 element or versao "1.00". A guide with neither,
// including one with no versao at all, is read as layout 2.00.
guide_pdf::GuideSheet sheetOf(const xmlNode* guide) {
    guide_pdf::GuideSheet sheet;
    if (child(guide, "c01_UfFavorecida") != nullptr || attributeOf(guide, "versao") == "1.00") {
        readLayout100(guide, sheet);
    } else {
        readLayout200(guide, sheet);
    }
    // From here on the element names are the same in both layouts, so these fields are read once,
    // after the layout's own reader.
    sheet.linhaDigitavel = content(child(guide, "linhaDigitavel"));
    sheet.codigoBarras = content(child(guide, "codigoBarras"));
    sheet.qrcodePayload = verbatim(child(guide, "qrcodePayload"));
    for (const xmlNode* line : children(child(guide, "informacoesComplementares"), "informacao")) {
        sheet.informacoes.push_back(content(line));
    }
    return sheet;
}

// Checks the shape alone, 44 ASCII digits, and computes no check digit. An empty string fails on
// its size, which is how a guide without codigoBarras is left out.
bool isBarcode(const std::string& digits) {
    return digits.size() == 44 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Collects six bits per character in buffer and emits a byte whenever eight or more are waiting.
// For the first two characters of "JVBE", 9 and 21, buffer is 9 * 64 + 21 = 597 with 12 bits;
// shifting right by 4 gives 37, the "%" of "%PDF", and 4 bits wait for the next character. Empty
// input succeeds with an empty string, which callers must tell apart from nullopt.
std::optional<std::string> decodeBase64(std::string_view encoded) {
    std::string out;
    unsigned int buffer = 0;
    int bits = 0;
    int padding = 0;
    for (const char c : encoded) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else if (c == '=') {
            // Padding is counted and adds no bits; blanks may still follow it, but another data
            // character is refused below.
            ++padding;
            continue;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else {
            return std::nullopt;
        }
        if (padding > 0) {
            return std::nullopt;  // data after padding
        }
        // Bits already emitted are not cleared: they move up and drop off the top, which is well
        // defined for an unsigned type, and the 0xFF mask hides them when a byte is taken. At most
        // 12 bits are pending at once.
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Six bits left over mean that the last group had a single character, too little for a byte.
    // Two characters leave 4 bits and three leave 2, and those are dropped.
    if (padding > 2 || bits >= 6) {
        return std::nullopt;
    }
    return out;
}

ResultGuides readResultGuides(std::string_view bytes) {
    gnre_xml::ParsedXml parsed = gnre_xml::parseUntrustedXml(bytes);
    if (parsed.refusal == gnre_xml::XmlRefusal::TooLarge) {
        throw ResultReadError("arquivo grande demais");
    }
    // The xmlNode pointers used below point into the tree that doc owns, so doc must live until
    // the last string has been copied out.
    const gnre_xml::XmlDocPtr doc = std::move(parsed.doc);
    const xmlNode* root =
        doc ? gnre_xml::find(xmlDocGetRootElement(doc.get()), "TResultLote_GNRE", 4) : nullptr;
    if (!root) {
        // A null doc means parsing gave no tree; otherwise the XML was readable but held no such
        // element, and the message differs accordingly.
        throw ResultReadError(doc ? "o arquivo não é um resultado de lote TResultLote_GNRE"
                                  : "o arquivo não é XML bem formado (kestrel validar mostra onde)");
    }
    // The environment is stated once for the whole batch, so it is read before the loop and
    // applied to each printable sheet.
    const bool homologation = content(child(root, "ambiente")) == "2";
    ResultGuides result;
    const xmlNode* guides = child(root, "resultado");
    const auto all = children(guides, "guia");
    int number = 0;
    for (const xmlNode* guide : all) {
        // Counted before the barcode check, so a guide left out still uses up its number. If guide
        // 2 of 3 has no barcode, the others remain 1 and 3, and guiaTotal is 3 for both.
        ++number;
        auto sheet = sheetOf(guide);
        if (!isBarcode(sheet.codigoBarras)) {
            const auto situation = content(child(guide, "situacaoGuia"));
            result.notPrinted.push_back(
                "guia " + std::to_string(number) + ": sem código de barras de 44 dígitos" +
                (situation.empty() ? std::string() : " (situação da guia " + situation + ")"));
            continue;
        }
        sheet.guiaNumero = number;
        sheet.guiaTotal = static_cast<int>(all.size());
        if (homologation) {
            sheet.aviso = kHomologationNotice;
        }
        result.guides.push_back({number, std::move(sheet)});
    }
    for (const xmlNode* pdf : children(guides, "pdfGuias")) {
        if (auto decoded = decodeBase64(content(pdf))) {
            result.portalPdfs.push_back(std::move(*decoded));
        } else {
            // A document that does not decode is reported and skipped, and the ones after it are
            // still read.
            result.problems.push_back("pdfGuias com base64 inválido: não foi gravado");
        }
    }
    for (const xmlNode* file : children(guides, "arquivoPagamento")) {
        const auto text = verbatim(file);
        // decodeBase64 accepts empty text, so an element without content is ruled out first;
        // otherwise it would count as a decoded file of zero bytes. Decoding works on the verbatim
        // text, which is also what is kept when it fails.
        auto decoded = content(file).empty() ? std::nullopt : decodeBase64(text);
        result.paymentFiles.push_back(decoded ? PaymentFile{std::move(*decoded), true}
                                              : PaymentFile{text, false});
    }
    for (const xmlNode* news : children(child(guides, "noticias"), "noticia")) {
        result.news.push_back({content(child(news, "dhPublicacao")), content(child(news, "titulo")),
                               content(child(news, "texto"))});
    }
    return result;
}

}  // namespace kestrel::result_print
