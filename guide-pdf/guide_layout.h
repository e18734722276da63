// The geometry of the printed guide, in PDF points (1/72 inch): an A4 page cut in three
// equal copies, and where the symbols sit inside a copy. One place, so the drawing and
// the placements the tests read can never disagree.
#pragma once

namespace kestrel::guide_pdf::layout {

inline constexpr double kPageWidth = 595.28;  // A4
inline constexpr double kPageHeight = 841.89;
inline constexpr double kCopyHeight = kPageHeight / 3;
inline constexpr double kMargin = 28;  // about 1 cm: inside what office printers reach
inline constexpr double kContentWidth = kPageWidth - 2 * kMargin;

// 0.254 mm per module gives a 103 mm code for 44 digits, the size collection slips use;
// 13 mm high.
inline constexpr double kBarModuleWidth = 0.72;
inline constexpr double kBarHeight = 37;
inline constexpr double kBarTop = 202;  // from the copy's top

// The PIX symbol: 2 cm a side, larger only where a long payload would make its modules
// smaller than 0.26 mm, which a phone's camera no longer reads off paper reliably. It sits
// in a column right of the bar code. Even the longest payload the layout allows (512
// characters) ends about 7 mm above the copy's lower edge, inside what printers reach.
inline constexpr double kQrSize = 56.7;
inline constexpr double kQrSmallestModule = 0.75;
inline constexpr double kQrColumnLeft = kMargin + 334;
inline constexpr double kQrTop = 191;  // of the symbol, from the copy's top

inline double copyTop(int copy) {
    return kCopyHeight * copy;
}

}  // namespace kestrel::guide_pdf::layout
