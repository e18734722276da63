// The memory quillon takes to open a state configuration of 15 MB
// (editor-common/testing/open_memory_benchmark.h): the indented receitas of a shared sample,
// repeated to that size.
#include "editor_test_files.h"
#include "gui/quillon_window.h"
#include "large_message.h"
#include "open_memory_benchmark.h"

namespace {

using namespace kestrel::editor::testing;

QList<LargeFile> Configurations() {
    const QString sample =
        QStringLiteral("constructed_resp_TConfigUf_450_RJ_receitas_aceitaPgPix_qtdMaximas_v213only.xml");
    return {
        {QStringLiteral("configuração indentada, as receitas de %1 repetidas").arg(sample),
         QStringLiteral("configuracao-indentada.xml"),
         RepeatEntries(ReadFile(SharedFile(QStringLiteral("samples/") + sample)), "receita", kLargeFileSize)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    return RunOpenMemoryBenchmark(
        argc, argv, "quillon", [] { return std::make_unique<kestrel::quillon::QuillonWindow>(); },
        Configurations);
}
