#include "answers/guide_print.h"

#include <openssl/evp.h>

#include <string_view>

namespace gnre_sim {
namespace {

namespace pdf = kestrel::guide_pdf;

// Printed on every simulated guide, so that nobody takes it for a real one.
constexpr std::string_view kSimulatedNotice = "GUIA SIMULADA PELO gnre-sim — SEM VALOR FISCAL, NÃO PAGUE";

bool isLayout100(const XmlElement& guia) {
    return guia.attribute("versao") == "1.00" || guia.child("c01_UfFavorecida") != nullptr;
}

std::string identificationOf(const XmlElement* party) {
    const auto* id = party ? party->child("identificacao") : nullptr;
    if (id == nullptr) {
        return {};
    }
    for (const auto* kind : {"CNPJ", "CPF", "IE"}) {
        if (auto text = id->childText(kind); !text.empty()) {
            return text;
        }
    }
    return {};
}

std::string joined(std::initializer_list<std::string> parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (part.empty()) {
            continue;
        }
        out += (out.empty() ? "" : std::string(separator)) + part;
    }
    return out;
}

std::string principalOf(const XmlElement* item) {
    if (item == nullptr) {
        return {};
    }
    for (const auto* valor : item->childrenNamed("valor")) {
        if (valor->attribute("tipo") == "11") {
            return valor->text;
        }
    }
    return item->childText("valor");
}

pdf::GuideSheet sheetOfLayout200(const XmlElement& guia) {
    pdf::GuideSheet sheet;
    const auto* emitente = guia.child("contribuinteEmitente");
    const auto* items = guia.child("itensGNRE");
    const auto* item = items ? items->child("item") : nullptr;
    const auto* destinatario = item ? item->child("contribuinteDestinatario") : nullptr;
    sheet.ufFavorecida = guia.childText("ufFavorecida");
    if (item != nullptr) {
        sheet.receita = item->childText("receita");
        sheet.detalhamentoReceita = item->childText("detalhamentoReceita");
        sheet.documentoOrigem = item->childText("documentoOrigem");
        sheet.dataVencimento = item->childText("dataVencimento");
        if (const auto* referencia = item->child("referencia")) {
            sheet.referencia = joined({referencia->childText("mes"), referencia->childText("ano")}, "/");
        }
    }
    if (emitente != nullptr) {
        sheet.emitenteNome = emitente->childText("razaoSocial");
        sheet.emitenteEndereco = joined(
            {emitente->childText("endereco"), emitente->childText("municipio"), emitente->childText("uf")},
            " - ");
    }
    sheet.emitenteDocumento = identificationOf(emitente);
    if (destinatario != nullptr) {
        sheet.destinatarioNome = destinatario->childText("razaoSocial");
    }
    sheet.destinatarioDocumento = identificationOf(destinatario);
    sheet.dataLimitePagamento = guia.childText("dataLimitePagamento");
    sheet.valorPrincipal = principalOf(item);
    sheet.valorTotal = guia.childText("valorGNRE");
    sheet.nossoNumero = guia.childText("nossoNumero");
    if (const auto* info = guia.child("informacoesComplementares")) {
        for (const auto* line : info->childrenNamed("informacao")) {
            sheet.informacoes.push_back(line->text);
        }
    }
    return sheet;
}

pdf::GuideSheet sheetOfLayout100(const XmlElement& guia) {
    pdf::GuideSheet sheet;
    sheet.ufFavorecida = guia.childText("c01_UfFavorecida");
    sheet.receita = guia.childText("c02_receita");
    sheet.detalhamentoReceita = guia.childText("c25_detalhamentoReceita");
    sheet.documentoOrigem = guia.childText("c04_docOrigem");
    sheet.emitenteNome = guia.childText("c16_razaoSocialEmitente");
    sheet.emitenteEndereco =
        joined({guia.childText("c18_enderecoEmitente"), guia.childText("c19_municipioEmitente"),
                guia.childText("c20_ufEnderecoEmitente")},
               " - ");
    if (const auto* id = guia.child("c03_idContribuinteEmitente")) {
        sheet.emitenteDocumento = joined({id->childText("CNPJ"), id->childText("CPF")}, "");
    }
    sheet.destinatarioNome = guia.childText("c37_razaoSocialDestinatario");
    sheet.dataVencimento = guia.childText("c14_dataVencimento");
    sheet.dataLimitePagamento = guia.childText("c33_dataPagamento");
    sheet.valorPrincipal = guia.childText("c06_valorPrincipal");
    sheet.valorTotal = guia.childText("c10_valorTotal");
    sheet.nossoNumero = guia.childText("c30_nossoNumero");
    return sheet;
}

bool isPayable(const XmlElement& guia) {
    return guia.childText("codigoBarras").size() == 44;
}

}  // namespace

pdf::GuideSheet guideSheetOf(const XmlElement& resultGuia) {
    auto sheet = isLayout100(resultGuia) ? sheetOfLayout100(resultGuia) : sheetOfLayout200(resultGuia);
    sheet.linhaDigitavel = resultGuia.childText("linhaDigitavel");
    sheet.codigoBarras = resultGuia.childText("codigoBarras");
    sheet.aviso = std::string(kSimulatedNotice);
    return sheet;
}

std::string pdfGuiasOf(const std::vector<const XmlElement*>& resultGuias) {
    std::vector<pdf::GuideSheet> sheets;
    for (const auto* guia : resultGuias) {
        if (isPayable(*guia)) {
            sheets.push_back(guideSheetOf(*guia));
        }
    }
    return sheets.empty() ? std::string() : base64(pdf::renderGuidesPdf(sheets));
}

std::string arquivoPagamentoOf(const std::vector<const XmlElement*>& resultGuias) {
    std::string file = "nossoNumero;ufFavorecida;valor;dataLimitePagamento;codigoBarras;linhaDigitavel\r\n";
    bool any = false;
    for (const auto* guia : resultGuias) {
        if (!isPayable(*guia)) {
            continue;
        }
        const auto sheet = guideSheetOf(*guia);
        file += sheet.nossoNumero + ";" + sheet.ufFavorecida + ";" + sheet.valorTotal + ";" +
                sheet.dataLimitePagamento + ";" + sheet.codigoBarras + ";" + sheet.linhaDigitavel + "\r\n";
        any = true;
    }
    return any ? base64(file) : std::string();
}

std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace gnre_sim
