/*
 * Encodes text with libqrencode and copies the modules into a QrSymbol, so the library's own
 * object lives only during the call.
 */
#include "qr_symbol.h"

#include <qrencode.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>

namespace kestrel::guide_pdf {

QrSymbol encodeQr(std::string_view text) {
    if (text.empty()) {
        throw std::invalid_argument("no text for a QR code");
    }
    // Version 0 lets the encoder pick the smallest version the text fits in.
    errno = 0;
    // Frees the library's symbol on return and also if the resize below throws.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                          0, QR_ECLEVEL_M),
        QRcode_free);
    if (!code) {
        if (errno == ERANGE) {
            throw std::invalid_argument("text too long for a QR code: " + std::to_string(text.size()) +
                                        " bytes");
        }
        throw std::runtime_error("QR encoding failed");
    }
    QrSymbol symbol;
    symbol.size = code->width;
    // One entry per module: width 53 gives 2809.
    symbol.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
    for (std::size_t i = 0; i < symbol.dark.size(); ++i) {
        symbol.dark[i] = (code->data[i] & 1) != 0;  // bit 0 is the module's colour
    }
    return symbol;
}

}  // namespace kestrel::guide_pdf
