// Interleaved 2 of 5 (ITF), the bar code printed on Brazilian collection slips
// such as the GNRE guide: digits are coded in pairs, the first of each pair in the
// bars and the second in the spaces between them, each as five elements of which
// two are wide.
#pragma once

#include <string_view>
#include <vector>

namespace kestrel::guide_pdf {

// Element widths in modules: wide elements are three times as wide as narrow ones,
// inside the 2:1 to 3:1 range the format allows and as wide as scanners like best.
inline constexpr int kNarrowModules = 1;
inline constexpr int kWideModules = 3;
// Light margin on each side, in modules; ITF asks for at least ten.
inline constexpr int kQuietZoneModules = 10;

struct BarcodeElement {
    bool isBar = false;  // a dark bar, or the light space after it
    int modules = kNarrowModules;
};

// The elements from the start pattern (narrow bar, space, bar, space) through the
// stop pattern (wide bar, narrow space, narrow bar); quiet zones not included.
// Throws std::invalid_argument unless `digits` is an even, non-zero number of
// decimal digits.
std::vector<BarcodeElement> itfElements(std::string_view digits);

// Total width of itfElements(digits) in modules, quiet zones not included.
int itfWidthModules(std::string_view digits);

}  // namespace kestrel::guide_pdf
