// The QR code of a PIX payment ("copia e cola" text), as a square of modules. The
// symbol itself comes from libqrencode; this file only asks it for the level PIX
// payers expect and hands the modules on as plain booleans, so the renderer never
// sees the library's types.
#pragma once

#include <string_view>
#include <vector>

namespace kestrel::guide_pdf {

// Light modules a reader needs around the symbol, on each side.
inline constexpr int kQrQuietZoneModules = 4;

struct QrSymbol {
    int size = 0;            // modules per side
    std::vector<bool> dark;  // size * size, row after row from the top left
    bool isDark(int row, int column) const { return dark[static_cast<std::size_t>(row * size + column)]; }
};

// The symbol of `text` at error-correction level M, the smallest version that holds it,
// bytes coded as they are (8-bit mode). Throws std::invalid_argument for an empty text
// or one too long for any QR version, std::runtime_error when the encoder fails otherwise.
QrSymbol encodeQr(std::string_view text);

}  // namespace kestrel::guide_pdf
