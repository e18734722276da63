// The memory marimba takes to open a batch of 15 MB (editor-common/testing/open_memory_benchmark.h):
// the guide of a shared sample's batch on one line, and the three indented guides of the tests'
// batch, each repeated to that size.
#include <QTemporaryDir>

#include "editor_test_files.h"
#include "gui/marimba_window.h"
#include "large_message.h"
#include "message_samples.h"
#include "open_memory_benchmark.h"

namespace {

using namespace kestrel::editor::testing;

QList<LargeFile> Batches() {
    const QString sample =
        QStringLiteral("constructed_req_soap12_GnreLoteRecepcao_envelope_TLote_GNRE_1guia.xml");
    QTemporaryDir cut;
    const QByteArray oneLine =
        ReadFile(MessageFile(SharedFile(QStringLiteral("samples/") + sample), "TLote_GNRE", cut));
    const QByteArray indented = ReadFile(
        QStringLiteral(KESTREL_SOURCE_DIR "/marimba/tests/data/lote_3guias_2itens_2camposextras.xml"));
    return {
        {QStringLiteral("lote numa linha só, a guia de %1 repetida").arg(sample),
         QStringLiteral("lote-uma-linha.xml"), RepeatEntries(oneLine, "TDadosGNRE", kLargeFileSize)},
        {QStringLiteral("lote indentado, as guias de lote_3guias_2itens_2camposextras.xml repetidas"),
         QStringLiteral("lote-indentado.xml"), RepeatEntries(indented, "TDadosGNRE", kLargeFileSize)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    return RunOpenMemoryBenchmark(
        argc, argv, "marimba", [] { return std::make_unique<kestrel::marimba::MarimbaWindow>(); }, Batches);
}
