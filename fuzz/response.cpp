// The library's reading of an answer: marker search, decoding into the code page, cutting out the
// payload element; and the message's way into the envelope. The payload text is also compared,
// on every decoding path the CPU can take, with the entity table applied row by row and the cut
// made on the whole decoded text: any difference aborts, so the fuzzer finds wrong bytes as well
// as crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "answer/decoding_path.h"
#include "answer/extraction.h"
#include "answer/payload_extraction.h"
#include "answer/response_decoding.h"
#include "answer/tests/row_by_row_replacement.h"
#include "exchange/embedded_message.h"
#include "exchange/service_call.h"
#include "text/ansi_code_page.h"

namespace {

using namespace kestrel;

// What the payload text of `answer` must be: an escaped payload gets the whole table, row by row;
// one that arrives as markup keeps XML's own escapes.
std::string expectedPayload(const std::string& answer, std::string_view marker, const AnsiCodePage& page) {
    const std::size_t first = answer.find(marker);
    const bool markup = first != std::string::npos && first > 0 && answer[first - 1] == '<';
    const std::string decoded = markup ? fncDecodificaResposta(answer, page, EntityRows::AccentsOnly)
                                       : page.fromUtf8(reference::replaceRowByRow(answer)).value_or("");
    return std::string(kPayloadDeclaration) + fncExtraiConteudo(decoded, marker);
}

void comparePaths(const std::string& answer, std::string_view marker, const AnsiCodePage& page) {
    const std::string expected = expectedPayload(answer, marker, page);
    for (DecodingPath path : {DecodingPath::Plain, DecodingPath::Sse2, DecodingPath::Avx2}) {
        if (!isAvailable(path)) {
            continue;
        }
        chooseDecodingPath(path);
        const bool same = payloadText(answer, marker, page) == expected;
        chooseDecodingPath(std::nullopt);
        if (!same) {
            std::abort();  // the decoding on `path` differs from the table applied row by row
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto windows1252 = AnsiCodePage::named("WINDOWS-1252");
    static const auto utf8 = AnsiCodePage::named("UTF-8");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* marker : {"ns1:TRetLote_GNRE", "ns1:TResultLote_GNRE", "ns1:TConfigUf"}) {
        resultFromResponse(std::string(bytes), marker, false, *windows1252);
    }
    resultFromResponse(std::string(bytes), "ns1:TConfigUf", false, *utf8);  // the multi-byte path
    comparePaths(std::string(bytes), "ns1:TResultLote_GNRE", *windows1252);
    embeddedMessage(bytes, *windows1252);
    return 0;
}
