// The memory tessera takes to open a result of 15 MB (editor-common/testing/open_memory_benchmark.h):
// one written on one line as the library writes it, and one made of the indented guides of a
// shared sample.
#include "editor_test_files.h"
#include "gui/tessera_window.h"
#include "large_message.h"
#include "open_memory_benchmark.h"
#include "result_with_guides.h"

namespace {

using namespace kestrel::editor::testing;

QList<LargeFile> Results() {
    const int guides = int(kLargeFileSize / kestrel::tessera::testing::NumberedGuide(1).size()) + 1;
    const QString sample =
        QStringLiteral("constructed_resp_TResultLote_GNRE_403_3guias_motivosRejeicao_informacoes_v205.xml");
    return {
        {QStringLiteral("resultado de %1 guias numa linha só, como a kestrel32 grava")
             .arg(QLocale().toString(guides)),
         QStringLiteral("resultado-uma-linha.xml"), kestrel::tessera::testing::ResultWithGuides(guides)},
        {QStringLiteral("resultado indentado, as guias de %1 repetidas").arg(sample),
         QStringLiteral("resultado-indentado.xml"),
         RepeatEntries(ReadFile(SharedFile(QStringLiteral("samples/") + sample)), "guia", kLargeFileSize)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    return RunOpenMemoryBenchmark(
        argc, argv, "tessera", [] { return std::make_unique<kestrel::tessera::TesseraWindow>(); }, Results);
}
