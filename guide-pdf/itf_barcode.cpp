/*
 * Turns digits into the bar and space widths of an ITF code, without drawing anything. itfElements
 * checks its input, then lists the start pattern, ten elements for each pair of digits and the
 * stop pattern. itfWidthModules adds up that same list, so both accept and reject the same input.
 */
#include "itf_barcode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace kestrel::guide_pdf {
namespace {

// Wide elements of each digit, five positions: 'W' wide, 'N' narrow.
constexpr std::array<std::string_view, 10> kDigitPatterns{"NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW",
                                                          "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN"};

int widthOf(char pattern) {
    return pattern == 'W' ? kWideModules : kNarrowModules;
}

void checkDigits(std::string_view digits) {
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
    if (digits.empty() || digits.size() % 2 != 0 || !allDigits) {
        throw std::invalid_argument("ITF codes an even, non-zero number of decimal digits");
    }
}

}  // namespace

std::vector<BarcodeElement> itfElements(std::string_view digits) {
    checkDigits(digits);
    std::vector<BarcodeElement> elements{
        {true, kNarrowModules}, {false, kNarrowModules}, {true, kNarrowModules}, {false, kNarrowModules}};
    // For "12" the bars follow WNNNW and the spaces NWNNW, giving wide bar, narrow space, narrow
    // bar, wide space and so on. The earlier check keeps i + 1 and both table indexes in range.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const auto bars = kDigitPatterns[static_cast<std::size_t>(digits[i] - '0')];
        const auto spaces = kDigitPatterns[static_cast<std::size_t>(digits[i + 1] - '0')];
        for (std::size_t k = 0; k < 5; ++k) {
            elements.push_back({true, widthOf(bars[k])});
            elements.push_back({false, widthOf(spaces[k])});
        }
    }
    elements.push_back({true, kWideModules});
    elements.push_back({false, kNarrowModules});
    elements.push_back({true, kNarrowModules});
    return elements;
}

// Each digit takes 9 modules, the start 4 and the stop 5, so 44 digits give 405.
int itfWidthModules(std::string_view digits) {
    int width = 0;
    for (const auto& element : itfElements(digits)) {
        width += element.modules;
    }
    return width;
}

}  // namespace kestrel::guide_pdf
