/*
 * Rewrites guide values as display text by testing their shape (length, digits, fixed hyphens) and
 * then copying characters across with separators added. Nothing is parsed into numbers, so leading
 * zeros and long amounts keep their digits. The functions share no state and can be called in any
 * order. Tax numbers and postal codes go through one helper that inserts marks at fixed positions.
 */
#include "print_format.h"

#include <kestrel/tax_id.h>

#include <algorithm>
#include <array>
#include <utility>

namespace kestrel::guide_pdf {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True for empty text too, so callers test the length or emptiness themselves.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isDigit);
}

// Writes `text` with `separators[i]` before its character at `positions[i]`.
template <std::size_t N>
std::string punctuated(std::string_view text, const std::array<std::pair<std::size_t, char>, N>& marks) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Marks must be in ascending position order, since only the next one is compared; one
        // placed at or past the end of the text is never written.
        if (next < N && marks[next].first == i) {
            out += marks[next++].second;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string formatTypeableLine(std::string_view line) {
    if (line.size() != 48 || !allDigits(line)) {
        return std::string(line);
    }
    std::string out;
    for (std::size_t block = 0; block < 4; ++block) {
        if (block > 0) {
            out += ' ';
        }
        // Each block is 11 digits plus its check digit: block 1 copies positions 12 to 22, then
        // position 23 after the hyphen.
        out += line.substr(block * 12, 11);
        out += '-';
        out += line[block * 12 + 11];
    }
    return out;
}

std::string formatAmount(std::string_view amount) {
    const auto point = amount.find('.');
    // Without a point, find gives npos and substr takes the whole text.
    const auto whole = amount.substr(0, point);
    const auto cents = point == std::string_view::npos ? std::string_view("00") : amount.substr(point + 1);
    // "12.5" stops here because its cents have one digit, as does a signed amount, whose sign is
    // not a digit.
    if (whole.empty() || cents.size() != 2 || !allDigits(whole) || !allDigits(cents)) {
        return std::string(amount);
    }
    std::string out;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Groups are counted from the right: "1234567" gets a point at i = 1 (6 digits left) and i
        // = 4 (3 left), giving "1.234.567".
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            out += '.';
        }
        out += whole[i];
    }
    return out + "," + std::string(cents);
}

std::string formatDate(std::string_view iso) {
    // Only the length and hyphens are tested, which keeps the substr calls below in range.
    if (iso.size() != 10 || iso[4] != '-' || iso[7] != '-') {
        return std::string(iso);
    }
    return std::string(iso.substr(8, 2)) + "/" + std::string(iso.substr(5, 2)) + "/" +
           std::string(iso.substr(0, 4));
}

std::string formatTaxNumber(std::string_view number) {
    // By its form only: a number with wrong check digits is still printed as the portal has it.
    switch (tax_id::kindOf(number)) {
        case tax_id::Kind::Cnpj:
            return punctuated<4>(number, {{{2, '.'}, {5, '.'}, {8, '/'}, {12, '-'}}});
        case tax_id::Kind::Cpf:
            return punctuated<3>(number, {{{3, '.'}, {6, '.'}, {9, '-'}}});
        case tax_id::Kind::Unknown:
            break;
    }
    return std::string(number);
}

std::string formatCep(std::string_view cep) {
    if (cep.size() == 8 && allDigits(cep)) {
        return punctuated<1>(cep, {{{5, '-'}}});
    }
    return std::string(cep);
}

std::string formatMunicipality(std::string_view municipio) {
    if (municipio.size() == 5 && allDigits(municipio)) {
        return "código IBGE " + std::string(municipio);
    }
    return std::string(municipio);
}

std::string amountLabel(std::string_view tipo) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLabels{{
        {"11", "Principal ICMS"},
        {"12", "Principal FECP"},
        {"21", "Total ICMS"},
        {"22", "Total FECP"},
        {"31", "Multa ICMS"},
        {"32", "Multa FECP"},
        {"41", "Juros ICMS"},
        {"42", "Juros FECP"},
        {"51", "Atualização ICMS"},
        {"52", "Atualização FECP"},
    }};
    for (const auto& [code, label] : kLabels) {
        if (code == tipo) {
            return std::string(label);
        }
    }
    // Reached when no code matches, empty text included.
    return "Valor tipo " + std::string(tipo);
}

}  // namespace kestrel::guide_pdf
