/*
 * Builds a result guide by copying the sent guide's fields and adding either the refusal motivos
 * or the payment data. resultGuide settles the layout once and branches on the refusal. For a
 * processed guide it works out nossoNumero and the deadline first, because both the guide's fields
 * and the bar code are made from them. The sent guide is only read, and the order of the additions
 * is the order of the elements in the answer.
 */
#include "answers/guide_result.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>

#include "answers/status_codes.h"
#include "kestrel/gnre_xml/uf_table.h"
#include "tables/guide_amount.h"
#include "tables/payment_codes.h"
#include "tables/pix_payload.h"

namespace gnre_sim {
namespace {

// Printed on every simulated guide, so that nobody takes it for a real one.
constexpr std::string_view kSimulatedGuideNote = "Guia simulada pelo gnre-sim, sem valor fiscal";

// A guide without a versao of 1.00 still counts as that layout when it has the c01 field. The
// result guide then gets the attribute written out, so later readers can rely on it alone.
bool isLayout100(const XmlElement& guide) {
    return guide.attribute("versao") == "1.00" || guide.child("c01_UfFavorecida") != nullptr;
}

// Checks the shape and not the calendar: "2024-02-31" passes, while "2024-2-31" fails on its
// length.
bool isIsoDate(std::string_view text) {
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return c == '-' || std::isdigit(static_cast<unsigned char>(c)); });
}

// The candidates are tried in the order given, so callers list the preferred date first. The
// fallback is returned without a check and must already be in ISO form.
std::string firstIsoDate(std::initializer_list<std::string> candidates, const std::string& fallback) {
    for (const auto& candidate : candidates) {
        if (isIsoDate(candidate)) {
            return candidate;
        }
    }
    return fallback;
}

// Only the first item counts; due dates of later items do not affect the deadline. Without items
// the empty text fails isIsoDate and the next candidate is tried.
std::string firstItemDueDate(const XmlElement& guide) {
    const auto* items = guide.child("itensGNRE");
    const auto* item = items ? items->child("item") : nullptr;
    return item ? item->childText("dataVencimento") : std::string();
}

// The due date wins over the payment date, and the day of reception is the last resort. A guide
// with no due date and a dataPagamento of "2024-05-10" gets that day.
std::string paymentDeadline(const XmlElement& guide, const GuideContext& context) {
    if (isLayout100(guide)) {
        return firstIsoDate({guide.childText("c14_dataVencimento"), guide.childText("c33_dataPagamento")},
                            context.receivedDate);
    }
    return firstIsoDate({firstItemDueDate(guide), guide.childText("dataPagamento")}, context.receivedDate);
}

// The state's code is padded to four digits, so 35 becomes "0035"; a state that is not in the
// table gives "0000".
std::string collectorIdOf(const XmlElement& guide) {
    const auto uf =
        isLayout100(guide) ? guide.childText("c01_UfFavorecida") : guide.childText("ufFavorecida");
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04d", kestrel::gnre_xml::ibgeCodeOfUf(uf).value_or(0));
    return buffer;
}

// "2024-05-10" becomes "20240510", the form used inside the bar code.
std::string compactDate(std::string_view isoDate) {
    std::string digits;
    std::copy_if(isoDate.begin(), isoDate.end(), std::back_inserter(digits),
                 [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    return digits;
}

// Copies the guide's data, adding `extra` before the first child named in `before`
// (at the end when there is none) unless the guide already has an element of that name.
void copyWithInsertion(XmlElement& target, const XmlElement& source, const XmlElement& extra,
                       std::initializer_list<std::string_view> before) {
    const bool present = source.child(extra.name) != nullptr;
    // Starting as inserted when the guide already has the element keeps the sent value and
    // prevents a second one. Otherwise the flag turns true at the first match, so a later name
    // from the list does not add it again.
    bool inserted = present;
    for (const auto& child : source.children) {
        if (!inserted && std::find(before.begin(), before.end(), child.name) != before.end()) {
            target.children.push_back(extra);
            inserted = true;
        }
        target.children.push_back(child);
    }
    if (!inserted) {
        target.children.push_back(extra);
    }
}

void appendLayout200Data(XmlElement& guia, const XmlElement& sent, const std::string& deadline,
                         const std::string& nossoNumero) {
    // The amount goes in before dataPagamento or identificadorGuia, whichever comes first, and the
    // payment fields below follow all the copied data.
    const XmlElement valor{"valorGNRE", formatAmount(guideAmountCents(sent))};
    copyWithInsertion(guia, sent, valor, {"dataPagamento", "identificadorGuia"});
    guia.add("dataLimitePagamento", deadline);
    guia.add("informacoesComplementares").add("informacao", std::string(kSimulatedGuideNote));
    guia.add("nossoNumero", nossoNumero);
}

// This layout gets no deadline element; the deadline still enters the bar code in resultGuide.
void appendLayout100Data(XmlElement& guia, const XmlElement& sent, const std::string& nossoNumero) {
    const XmlElement nosso{"c30_nossoNumero", nossoNumero};
    // A layout 1.00 result guide carries c30_nossoNumero just before these fields.
    copyWithInsertion(guia, sent, nosso,
                      {"c33_dataPagamento", "c05_referencia", "c39_camposExtras", "c42_identificadorGuia"});
}

// A refused guide has no nossoNumero, deadline or payment codes.
void appendRefusedData(XmlElement& guia, const XmlElement& sent, bool layout100) {
    // Layout 1.00 data is copied unchanged. Only layout 2.00 needs the amount filled in.
    if (layout100) {
        guia.children.insert(guia.children.end(), sent.children.begin(), sent.children.end());
        return;
    }
    const XmlElement valor{"valorGNRE", formatAmount(guideAmountCents(sent))};
    copyWithInsertion(guia, sent, valor, {"dataPagamento", "identificadorGuia"});
}

void addReasons(XmlElement& guia, const std::vector<RejectionReason>& reasons) {
    auto& motivos = guia.add("motivosRejeicao");
    for (const auto& reason : reasons) {
        auto& motivo = motivos.add("motivo");
        motivo.add("codigo", reason.codigo);
        motivo.add("descricao", reason.descricao);
        if (!reason.campo.empty()) {
            motivo.add("campo", reason.campo);
        }
    }
}

}  // namespace

std::string nossoNumeroOf(const GuideContext& context) {
    // 16 digits in all: a 14-digit receipt leaves two for the position, a 10-digit one six.
    const int positionDigits = context.receipt.size() >= 14 ? 2 : 6;
    // The remainder keeps the position within its digits, so the number cannot grow past 16.
    // Position 7 is written as "07" after a 14-digit receipt and as "000007" after a 10-digit one.
    const int modulus = positionDigits == 2 ? 100 : 1'000'000;
    char position[8];
    std::snprintf(position, sizeof position, "%0*d", positionDigits, context.position % modulus);
    return context.receipt.substr(0, 14) + position;
}

XmlElement resultGuide(const XmlElement& sentGuide, const GuideContext& context,
                       const GuideOutcome* refusal) {
    const bool layout100 = isLayout100(sentGuide);
    XmlElement guia{"guia"};
    guia.addAttribute("versao", layout100 ? "1.00" : "2.00");
    // The early return keeps payment codes and PIX data off a refused guide; a null refusal means
    // the guide is processed.
    if (refusal != nullptr) {
        guia.add("situacaoGuia", std::to_string(refusal->situacao));
        appendRefusedData(guia, sentGuide, layout100);
        addReasons(guia, refusal->motivos);
        return guia;
    }
    guia.add("situacaoGuia", std::string(status::kGuideProcessed));
    const auto nossoNumero = nossoNumeroOf(context);
    const auto deadline = paymentDeadline(sentGuide, context);
    if (layout100) {
        appendLayout100Data(guia, sentGuide, nossoNumero);
    } else {
        appendLayout200Data(guia, sentGuide, deadline, nossoNumero);
    }
    // The free field has 25 digits: 8 of the date, 16 of nossoNumero and a closing 0. Deadline
    // 2024-05-10 and nossoNumero 1234567890123407 give 2024051012345678901234070. A change to the
    // length of either part changes the length of the field.
    const auto codes = makePaymentCodes({.amountCents = guideAmountCents(sentGuide),
                                         .collectorId = collectorIdOf(sentGuide),
                                         .freeField = compactDate(deadline) + nossoNumero + "0"});
    guia.add("linhaDigitavel", codes.linhaDigitavel);
    guia.add("codigoBarras", codes.codigoBarras);
    if (context.pix) {
        const auto uf =
            layout100 ? sentGuide.childText("c01_UfFavorecida") : sentGuide.childText("ufFavorecida");
        // The identifier reuses nossoNumero, which ties the PIX payload to this guide, and the
        // amount comes from the same calculation as the bar code's.
        guia.add("qrcodePayload",
                 pixPayloadOf({"GNRESIM" + nossoNumero, formatAmount(guideAmountCents(sentGuide)), uf}));
    }
    return guia;
}

}  // namespace gnre_sim
