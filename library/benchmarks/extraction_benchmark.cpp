// Decoding and extraction of large answers (50 KB, 5 MB, 50 MB), against a plain copy of the
// same bytes and against the literal row-by-row replacement (one replace-all pass per entity
// row, then the conversion and the cut). After the usual table it prints, per size, the three
// times of this run, their ratios beside their goals, our cost per byte, and the most memory
// our extraction held at once beyond the answer itself, in answers; then the 5 MB extraction
// on each decoding path this CPU can take.
//
// The extraction works on an answer it owns (as the library does with what it has received), so
// each round gets its own copy of the answer, made with the clock stopped.
//
// --count-instructions=copy|plain|sse2|avx2 runs one 5 MB copy or extraction on that path and
// nothing else, for callgrind (scripts/bench-extraction.sh counts the instructions per byte).
#include "answer/decoding_path.h"
#include "answer/extraction.h"
#include "answer/payload_extraction.h"
#include "answer/tests/row_by_row_replacement.h"
#include "text/ansi_code_page.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <string_view>

// Live heap bytes, to see how many answer-sized buffers an extraction holds at once.
namespace {
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* counted(void* block) {
    if (!block) {
        throw std::bad_alloc();
    }
    long long live = liveBytes += static_cast<long long>(malloc_usable_size(block));
    for (long long peak = peakBytes; live > peak && !peakBytes.compare_exchange_weak(peak, live);) {
    }
    return block;
}

void released(void* block) {
    liveBytes -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) {
    return counted(std::malloc(size));
}
void operator delete(void* block) noexcept {
    released(block);
}
void operator delete(void* block, std::size_t) noexcept {
    released(block);
}

namespace {

using namespace kestrel;
using reference::replaceRowByRow;

constexpr std::string_view kMarker = "ns1:TResultLote_GNRE";
constexpr std::int64_t kSizes[] = {50 << 10, 5 << 20, 50 << 20};
constexpr std::int64_t kPathSize = 5 << 20;

// A batch result whose guides are escaped character data full of entities and accents.
const std::string& answerOf(std::int64_t size) {
    static std::map<std::int64_t, std::string> answers;
    std::string& answer = answers[size];
    if (answer.empty()) {
        const std::string guide =
            "&lt;ns1:guia&gt;&lt;ns1:razaoSocial&gt;Cons&oacute;rcio S&atilde;o Jo&atilde;o &amp;amp; "
            "Filhos&lt;/ns1:razaoSocial&gt;&lt;ns1:endereco&gt;Pra\xC3\xA7"
            "a da Concei\xC3\xA7\xC3\xA3o, "
            "1.234 &#8211; Bras&iacute;lia&lt;/ns1:endereco&gt;&lt;ns1:descricao&gt;Guia com "
            "pend&ecirc;ncias: c&oacute;digo de receita inv&aacute;lido &quot;100099&quot; "
            "&#39;x&#39;&lt;/ns1:descricao&gt;&lt;/ns1:guia&gt;\n";
        answer.reserve(static_cast<std::size_t>(size) + 1024);
        answer =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soapenv:Envelope><soapenv:Body><gnreRespostaMsg>"
            "&lt;ns1:TResultLote_GNRE xmlns:ns1=&quot;http://www.gnre.pe.gov.br&quot;&gt;";
        while (answer.size() < static_cast<std::size_t>(size)) {
            answer += guide;
        }
        answer += "&lt;/ns1:TResultLote_GNRE&gt;</gnreRespostaMsg></soapenv:Body></soapenv:Envelope>";
    }
    return answer;
}

const AnsiCodePage& windows1252() {
    return *AnsiCodePage::named("WINDOWS-1252");
}

std::string rowByRow(const std::string& answer) {
    std::string decoded = windows1252().fromUtf8(replaceRowByRow(answer)).value_or(std::string());
    return std::string(kPayloadDeclaration) + fncExtraiConteudo(decoded, kMarker);
}

void PlainCopy(benchmark::State& state) {
    const std::string& answer = answerOf(state.range(0));
    for (auto _ : state) {
        std::string copy = answer;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

void Extraction(benchmark::State& state) {
    const std::string& answer = answerOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string owned = answer;
        state.ResumeTiming();
        std::string result = payloadText(std::move(owned), kMarker, windows1252());
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

constexpr DecodingPath kPaths[] = {DecodingPath::Plain, DecodingPath::Sse2, DecodingPath::Avx2};
constexpr const char* kPathNames[] = {"plain", "sse2", "avx2"};

// The 5 MB extraction on one path (range 1: its place in kPaths).
void ExtractionOnPath(benchmark::State& state) {
    const DecodingPath path = kPaths[state.range(1)];
    if (!isAvailable(path)) {
        state.SkipWithError("this CPU cannot take the path");
        return;
    }
    chooseDecodingPath(path);
    Extraction(state);
    chooseDecodingPath(std::nullopt);
}

void RowByRow(benchmark::State& state) {
    const std::string& answer = answerOf(state.range(0));
    for (auto _ : state) {
        std::string result = rowByRow(answer);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Same bytes out of both paths, or the comparison means nothing; and the heap our extraction
// holds at once beyond the answer, in answers.
std::map<std::int64_t, double> checkResultsAndMeasureMemory() {
    std::map<std::int64_t, double> extraMemory;
    windows1252();  // the code page's tables, made on first use, are not the extraction's
    for (std::int64_t size : kSizes) {
        const std::string& answer = answerOf(size);
        std::string owned = answer;
        long long before = liveBytes;
        peakBytes = before;
        std::string fast = payloadText(std::move(owned), kMarker, windows1252());
        extraMemory[size] = static_cast<double>(peakBytes - before) / static_cast<double>(answer.size());
        if (fast != rowByRow(answer) || fast.size() < answer.size() / 2) {
            std::fprintf(stderr, "extraction and the row-by-row replacement differ at %lld bytes\n",
                         static_cast<long long>(size));
            std::exit(1);
        }
    }
    return extraMemory;
}

// Keeps each run's CPU time per iteration, to print the ratios of one run at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            const std::string& args = run.run_name.args;  // "size" or "size/path"
            if (run.run_name.function_name == "ExtractionOnPath") {
                pathMilliseconds_[std::atoll(args.substr(args.find('/') + 1).c_str())] =
                    run.GetAdjustedCPUTime();
            } else {
                milliseconds_[run.run_name.function_name][std::atoll(args.c_str())] =
                    run.GetAdjustedCPUTime();
            }
        }
    }

    void printRatios(const std::map<std::int64_t, double>& extraMemory) {
        std::printf("\n%10s %10s %10s %14s %21s %24s %10s %14s\n", "size", "copy ms", "ours ms",
                    "row-by-row ms", "ours/copy (goal)", "row-by-row/ours (goal)", "ours ns/B",
                    "extra memory");
        for (std::int64_t size : kSizes) {
            double copy = milliseconds_["PlainCopy"][size];
            double ours = milliseconds_["Extraction"][size];
            double literal = milliseconds_["RowByRow"][size];
            if (copy <= 0 || ours <= 0 || literal <= 0) {
                continue;  // filtered out of this run
            }
            std::printf("%10lld %10.3f %10.3f %14.3f %12.1fx (<= 10x) %15.1fx (>= 30x) %10.3f %9.2f ans.\n",
                        static_cast<long long>(size), copy, ours, literal, ours / copy, literal / ours,
                        ours * 1e6 / static_cast<double>(answerOf(size).size()), extraMemory.at(size));
        }
        const double copy = milliseconds_["PlainCopy"][kPathSize];
        std::printf("\n5 MB extraction per decoding path (%s by default on this CPU):\n",
                    nameOf(decodingPath()));
        for (std::size_t p = 0; p < std::size(kPaths); ++p) {
            double ours = pathMilliseconds_[static_cast<std::int64_t>(p)];
            if (ours > 0 && copy > 0) {
                std::printf("%10s %10.3f ms %10.1fx the copy\n", kPathNames[p], ours, ours / copy);
            }
        }
    }

private:
    static const char* nameOf(DecodingPath path) { return kPathNames[static_cast<int>(path)]; }

    std::map<std::string, std::map<std::int64_t, double>> milliseconds_;
    std::map<std::int64_t, double> pathMilliseconds_;
};

void sizes(benchmark::internal::Benchmark* benchmark) {
    for (std::int64_t size : kSizes) {
        benchmark->Arg(size);
    }
    benchmark->Unit(benchmark::kMillisecond);
}

void paths(benchmark::internal::Benchmark* benchmark) {
    for (std::int64_t p = 0; p < static_cast<std::int64_t>(std::size(kPaths)); ++p) {
        benchmark->Args({kPathSize, p});
    }
    benchmark->Unit(benchmark::kMillisecond);
}

// One copy or one extraction of 5 MB, alone, for callgrind (its --toggle-collect names these).
[[gnu::noinline]] void measuredCopy(const std::string& answer) {
    std::string copy = answer;
    benchmark::DoNotOptimize(copy.data());
}

[[gnu::noinline]] void measuredExtraction(std::string answer) {
    std::string result = payloadText(std::move(answer), kMarker, windows1252());
    benchmark::DoNotOptimize(result.data());
}

int countInstructions(std::string_view what) {
    const std::string& answer = answerOf(kPathSize);
    windows1252();  // the code page's tables, made on first use, outside what is counted
    if (what == "copy") {
        measuredCopy(answer);
        return 0;
    }
    for (std::size_t p = 0; p < std::size(kPaths); ++p) {
        if (what == kPathNames[p]) {
            if (!isAvailable(kPaths[p])) {
                std::fprintf(stderr, "this CPU cannot take the %s path\n", kPathNames[p]);
                return 2;
            }
            chooseDecodingPath(kPaths[p]);
            std::string owned = answer;
            measuredExtraction(std::move(owned));
            std::printf("%zu\n", answer.size());
            return 0;
        }
    }
    std::fprintf(stderr, "--count-instructions=copy|plain|sse2|avx2\n");
    return 2;
}

}  // namespace

BENCHMARK(PlainCopy)->Apply(sizes);
BENCHMARK(Extraction)->Apply(sizes);
BENCHMARK(RowByRow)->Apply(sizes);
BENCHMARK(ExtractionOnPath)->Apply(paths);

int main(int argc, char** argv) {
    constexpr std::string_view kCount = "--count-instructions=";
    if (argc == 2 && std::string_view(argv[1]).starts_with(kCount)) {
        return countInstructions(std::string_view(argv[1]).substr(kCount.size()));
    }
    auto extraMemory = checkResultsAndMeasureMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(extraMemory);
    benchmark::Shutdown();
    return 0;
}
