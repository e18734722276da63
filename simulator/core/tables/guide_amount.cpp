/*
 * Works out what a guide has to pay, in whole cents so that no floating-point rounding enters. The
 * elements present decide where the amount comes from: valorGNRE, then itensGNRE, then the c10 and
 * c06 fields. Text amounts go through parseAmountCents, which gives 0 for malformed text, so a
 * caller cannot tell a bad amount from a true zero.
 */
#include "tables/guide_amount.h"

#include <cctype>
#include <cstdio>

namespace gnre_sim {
namespace {

// With two digits of cents this makes at most 15 digits, well inside std::int64_t.
constexpr std::int64_t kMaxWholeDigits = 13;

bool isTotalAmount(const XmlElement& valor) {
    const auto tipo = valor.attribute("tipo");
    return tipo == "21" || tipo == "22";
}

// Needs two passes, because a total anywhere in the item shuts out its other amounts: tipo 11 of
// 100.00 with tipo 21 of 110.00 gives 11000, not 21000.
std::int64_t itemAmountCents(const XmlElement& item) {
    const auto valores = item.childrenNamed("valor");
    bool hasTotals = false;
    for (const auto* valor : valores) {
        hasTotals = hasTotals || isTotalAmount(*valor);
    }
    std::int64_t sum = 0;
    for (const auto* valor : valores) {
        if (!hasTotals || isTotalAmount(*valor)) {
            sum += parseAmountCents(valor->text);
        }
    }
    return sum;
}

}  // namespace

std::int64_t parseAmountCents(std::string_view text) {
    const auto point = text.find('.');
    const auto whole = text.substr(0, point);
    const auto fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() || whole.size() > kMaxWholeDigits || fraction.size() > 2 ||
        (point != std::string_view::npos && fraction.empty())) {
        return 0;
    }
    std::int64_t cents = 0;
    for (char c : whole) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return 0;
        }
        cents = cents * 10 + (c - '0');
    }
    // Missing decimals count as zeros: "12.5" goes 12, 125, 1250.
    for (std::size_t i = 0; i < 2; ++i) {
        const char c = i < fraction.size() ? fraction[i] : '0';
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return 0;
        }
        cents = cents * 10 + (c - '0');
    }
    return cents;
}

std::string formatAmount(std::int64_t cents) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return buffer;
}

std::int64_t guideAmountCents(const XmlElement& guide) {
    // Presence alone decides: a valorGNRE that does not parse gives 0 and the items are not
    // consulted.
    if (guide.child("valorGNRE") != nullptr) {
        return parseAmountCents(guide.childText("valorGNRE"));
    }
    if (const auto* items = guide.child("itensGNRE")) {
        std::int64_t sum = 0;
        for (const auto* item : items->childrenNamed("item")) {
            sum += itemAmountCents(*item);
        }
        return sum;
    }
    const auto total = guide.childText("c10_valorTotal");
    return parseAmountCents(total.empty() ? guide.childText("c06_valorPrincipal") : total);
}

}  // namespace gnre_sim
