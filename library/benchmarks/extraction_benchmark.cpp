// Decoding and extraction of a large answer, against a plain copy of the same bytes and
// against the literal row-by-row replacement (one replace-all pass per entity row).
#include "ansi_code_page.h"
#include "extraction.h"
#include "response_decoding.h"
#include "service_call.h"
#include "tests/row_by_row_replacement.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace kestrel;

constexpr std::string_view kMarker = "ns1:TResultLote_GNRE";

// About 5 MB: a batch result whose guides are escaped character data full of entities and accents.
const std::string& largeAnswer() {
    static const std::string answer = [] {
        std::string guide =
            "&lt;ns1:guia&gt;&lt;ns1:razaoSocial&gt;Cons&oacute;rcio S&atilde;o Jo&atilde;o &amp;amp; "
            "Filhos&lt;/ns1:razaoSocial&gt;&lt;ns1:endereco&gt;Pra\xC3\xA7"
            "a da Concei\xC3\xA7\xC3\xA3o, "
            "1.234 &#8211; Bras&iacute;lia&lt;/ns1:endereco&gt;&lt;ns1:descricao&gt;Guia com "
            "pend&ecirc;ncias: c&oacute;digo de receita inv&aacute;lido &quot;100099&quot; "
            "&#39;x&#39;&lt;/ns1:descricao&gt;&lt;/ns1:guia&gt;\n";
        std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope><soapenv:Body><gnreRespostaMsg>"
            "&lt;ns1:TResultLote_GNRE xmlns:ns1=&quot;http://www.gnre.pe.gov.br&quot;&gt;";
        while (text.size() < 5 * 1024 * 1024) {
            text += guide;
        }
        return text + "&lt;/ns1:TResultLote_GNRE&gt;</gnreRespostaMsg></soapenv:Body></soapenv:Envelope>";
    }();
    return answer;
}

using reference::replaceRowByRow;

void PlainCopy(benchmark::State& state) {
    const std::string& answer = largeAnswer();
    for (auto _ : state) {
        std::string copy = answer;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

void DecodeAndExtract(benchmark::State& state) {
    const std::string& answer = largeAnswer();
    auto codePage = AnsiCodePage::named("WINDOWS-1252");
    for (auto _ : state) {
        std::string result = payloadText(answer, kMarker, *codePage);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

void RowByRowDecodeAndExtract(benchmark::State& state) {
    const std::string& answer = largeAnswer();
    auto codePage = AnsiCodePage::named("WINDOWS-1252");
    for (auto _ : state) {
        std::string decoded = codePage->fromUtf8(replaceRowByRow(answer)).value_or(std::string());
        std::string result = std::string(kPayloadDeclaration) + fncExtraiConteudo(decoded, kMarker);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Same bytes out of both paths, or the comparison means nothing.
void CheckSameResult() {
    auto codePage = AnsiCodePage::named("WINDOWS-1252");
    std::string fast = payloadText(largeAnswer(), kMarker, *codePage);
    std::string literal =
        std::string(kPayloadDeclaration) +
        fncExtraiConteudo(codePage->fromUtf8(replaceRowByRow(largeAnswer())).value(), kMarker);
    if (fast != literal || fast.size() < 3 * 1024 * 1024) {
        std::abort();
    }
}

}  // namespace

BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAndExtract)->Unit(benchmark::kMillisecond);
BENCHMARK(RowByRowDecodeAndExtract)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    CheckSameResult();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
