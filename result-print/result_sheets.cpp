/*
 * Turns the XML of a GNRE batch result into sheets for the PDF renderer, plus the decoded PDFs
 * embedded in it. readResultGuides parses the bytes, finds the batch element and hands each guide
 * to sheetOf, which fills the fields from the element names of either layout. A guide without a
 * usable barcode, or a PDF that doesn't decode, becomes a message in the result and the rest still
 * goes through. A document that can't be read as a batch result throws ResultReadError.
 */
#include "result_sheets.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "kestrel/gnre_xml/gnre_elements.h"

namespace kestrel::result_print {
namespace {

constexpr const char* kHomologationNotice = "AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL";

using gnre_xml::child;
using gnre_xml::children;
using gnre_xml::content;
using gnre_xml::DocFree;
using gnre_xml::text;

// The first non-empty of the texts found along the paths.
std::string firstOf(std::initializer_list<std::string> values) {
    // The caller's whole list is built before this runs, so every lookup is made even when the
    // first has text. Position in the list is what sets the preference.
    for (const auto& value : values) {
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

// CNPJ is preferred to CPF, and CPF to IE; the result is empty when none has text.
std::string documentOf(const xmlNode* identification) {
    return firstOf({content(child(identification, "CNPJ")), content(child(identification, "CPF")),
                    content(child(identification, "IE"))});
}

// Returns the text of the first valor whose tipo matches. The search stops there even if that
// element is empty.
std::string valueOfType(const xmlNode* item, std::string_view type) {
    for (const xmlNode* value : children(item, "valor")) {
        // libxml2 returns an allocated copy, or null when the attribute is absent. The comparison
        // is stored before the copy is freed, so both outcomes release it.
        xmlChar* attribute = xmlGetNoNsProp(value, BAD_CAST "tipo");
        const bool match = text(attribute) == type;
        xmlFree(attribute);
        if (match) {
            return content(value);
        }
    }
    return {};
}

// Month 05 and year 2024 give 05/2024; when just one is present it is returned without a slash.
std::string referenceOf(const xmlNode* reference) {
    const auto month = content(child(reference, "mes"));
    const auto year = content(child(reference, "ano"));
    if (month.empty() && year.empty()) {
        return {};
    }
    return month.empty() ? year : year.empty() ? month : month + "/" + year;
}

// Lookups are chained without null checks, so child, children and content have to accept a null
// node: a guide in one layout lacks the other's elements. One item per guide is read.
guide_pdf::GuideSheet sheetOf(const xmlNode* guide) {
    guide_pdf::GuideSheet sheet;
    const xmlNode* issuer = child(guide, "contribuinteEmitente");
    const xmlNode* item = child(child(guide, "itensGNRE"), "item");
    const xmlNode* recipient = child(item, "contribuinteDestinatario");
    // Layout 2.00 names first, then the c.. names of layout 1.00 guides.
    sheet.ufFavorecida =
        firstOf({content(child(guide, "ufFavorecida")), content(child(guide, "c01_UfFavorecida"))});
    sheet.receita = firstOf({content(child(item, "receita")), content(child(guide, "c02_receita"))});
    sheet.detalhamentoReceita = firstOf(
        {content(child(item, "detalhamentoReceita")), content(child(guide, "c25_detalhamentoReceita"))});
    sheet.documentoOrigem =
        firstOf({content(child(item, "documentoOrigem")), content(child(guide, "c04_docOrigem"))});
    sheet.referencia =
        firstOf({referenceOf(child(item, "referencia")), referenceOf(child(guide, "c05_referencia"))});
    sheet.emitenteNome =
        firstOf({content(child(issuer, "razaoSocial")), content(child(guide, "c16_razaoSocialEmitente"))});
    // The separate state registration field comes last, used when neither identification block
    // yields a document.
    sheet.emitenteDocumento = firstOf({documentOf(child(issuer, "identificacao")),
                                       documentOf(child(guide, "c03_idContribuinteEmitente")),
                                       content(child(guide, "c17_inscricaoEstadualEmitente"))});
    std::string address =
        firstOf({content(child(issuer, "endereco")), content(child(guide, "c18_enderecoEmitente"))});
    const auto town =
        firstOf({content(child(issuer, "municipio")), content(child(guide, "c19_municipioEmitente"))});
    const auto state =
        firstOf({content(child(issuer, "uf")), content(child(guide, "c20_ufEnderecoEmitente"))});
    // Street "Rua A", town "Salvador" and state "BA" give "Rua A - Salvador/BA"; without a street
    // the result is "Salvador/BA".
    if (!town.empty() || !state.empty()) {
        address += (address.empty() ? "" : " - ") + town + (state.empty() ? "" : "/" + state);
    }
    sheet.emitenteEndereco = address;
    sheet.destinatarioNome = firstOf(
        {content(child(recipient, "razaoSocial")), content(child(guide, "c37_razaoSocialDestinatario"))});
    sheet.destinatarioDocumento = firstOf({documentOf(child(recipient, "identificacao")),
                                           documentOf(child(guide, "c35_idContribuinteDestinatario")),
                                           content(child(guide, "c36_inscricaoEstadualDestinatario"))});
    sheet.dataVencimento =
        firstOf({content(child(item, "dataVencimento")), content(child(guide, "c14_dataVencimento"))});
    sheet.dataLimitePagamento = firstOf(
        {content(child(guide, "dataLimitePagamento")), content(child(guide, "c29_dataLimitePagamento"))});
    sheet.valorPrincipal = firstOf({valueOfType(item, "11"), content(child(guide, "c06_valorPrincipal"))});
    // The guide's own total is preferred in both layouts; the item's value of type 21 is only a
    // fallback.
    sheet.valorTotal = firstOf({content(child(guide, "valorGNRE")), content(child(guide, "c10_valorTotal")),
                                valueOfType(item, "21")});
    sheet.nossoNumero =
        firstOf({content(child(guide, "nossoNumero")), content(child(guide, "c30_nossoNumero"))});
    sheet.linhaDigitavel = content(child(guide, "linhaDigitavel"));
    sheet.codigoBarras = content(child(guide, "codigoBarras"));
    for (const xmlNode* line : children(child(guide, "informacoesComplementares"), "informacao")) {
        sheet.informacoes.push_back(content(line));
    }
    if (const auto free = content(child(guide, "c23_informacoes")); !free.empty()) {
        sheet.informacoes.push_back(free);
    }
    return sheet;
}

// Compares against the ASCII digits directly, so spaces, punctuation or an empty string fail.
bool isBarcode(const std::string& digits) {
    return digits.size() == 44 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Whitespace between characters is skipped, so wrapped text decodes. Any other character outside
// the alphabet gives nullopt, as does data after an equals sign.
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
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Complete input leaves 0, 2 or 4 bits over. Six means a last group of one character, which
    // can't form a byte.
    if (padding > 2 || bits >= 6) {
        return std::nullopt;
    }
    return out;
}

ResultGuides readResultGuides(std::string_view bytes) {
    // xmlReadMemory takes the length as an int, so this check must come before the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        throw ResultReadError("arquivo grande demais");
    }
    // The document owns every node used below, so it has to outlive both loops. NONET bars network
    // access, NOERROR and NOWARNING silence libxml2's own messages, and HUGE lifts its text size
    // limits, which a long base64 PDF could exceed.
    std::unique_ptr<xmlDoc, DocFree> doc(
        xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
    const xmlNode* root =
        doc ? gnre_xml::find(xmlDocGetRootElement(doc.get()), "TResultLote_GNRE", 4) : nullptr;
    if (!root) {
        // A null doc means parsing failed; a doc without the batch element is well-formed XML of
        // another kind.
        throw ResultReadError(doc ? "o arquivo não é um resultado de lote TResultLote_GNRE"
                                  : "o arquivo não é XML bem formado (kestrel validar mostra onde)");
    }
    const bool homologation = content(child(root, "ambiente")) == "2";
    ResultGuides result;
    const xmlNode* guides = child(root, "resultado");
    int number = 0;
    for (const xmlNode* guide : children(guides, "guia")) {
        // Counted before the barcode check, so skipped guides use up a number: if the second of
        // three is skipped, the sheets are numbered 1 and 3, and the file names follow.
        ++number;
        auto sheet = sheetOf(guide);
        if (!isBarcode(sheet.codigoBarras)) {
            const auto situation = content(child(guide, "situacaoGuia"));
            result.notPrinted.push_back(
                "guia " + std::to_string(number) + ": sem código de barras de 44 dígitos" +
                (situation.empty() ? std::string() : " (situação da guia " + situation + ")"));
            continue;
        }
        if (homologation) {
            sheet.aviso = kHomologationNotice;
        }
        result.guides.push_back({number, std::move(sheet)});
    }
    for (const xmlNode* pdf : children(guides, "pdfGuias")) {
        // A PDF that fails to decode is reported and the loop goes on, so the other PDFs and the
        // sheets are kept.
        if (auto decoded = decodeBase64(content(pdf))) {
            result.portalPdfs.push_back(std::move(*decoded));
        } else {
            result.problems.push_back("pdfGuias com base64 inválido: não foi gravado");
        }
    }
    return result;
}

}  // namespace kestrel::result_print
