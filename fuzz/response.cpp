// The library's reading of an answer: marker search, decoding into the code page, cutting out the
// payload element; and the message's way into the envelope.
#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/embedded_message.h"
#include "exchange/service_call.h"
#include "text/ansi_code_page.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrel;
    static const auto windows1252 = AnsiCodePage::named("WINDOWS-1252");
    static const auto utf8 = AnsiCodePage::named("UTF-8");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* marker : {"ns1:TRetLote_GNRE", "ns1:TResultLote_GNRE", "ns1:TConfigUf"}) {
        resultFromResponse(std::string(bytes), marker, false, *windows1252);
    }
    resultFromResponse(std::string(bytes), "ns1:TConfigUf", false, *utf8);  // the multi-byte path
    embeddedMessage(bytes, *windows1252);
    return 0;
}
