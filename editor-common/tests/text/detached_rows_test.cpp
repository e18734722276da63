#include <gtest/gtest.h>

#include <stdexcept>

#include "qstring_printer.h"
#include "recording_rows.h"

#include "text/detached_rows.h"
#include "text/staged_rows.h"

namespace kestrel::editor {
namespace {

TEST(DetachedRowsTest, ReadsTheCopyAndWritesOnlyWhatWasWrittenLater) {
    RecordingRows grid({"Codigo", "Tipo", "Valor"});
    grid.setValue("Tipo", "antes");
    grid.setValue("Valor", "mantido");
    grid.writes.clear();

    DetachedRows detached(grid);
    grid.setValue("Valor", "editado depois da cópia");  // the user may edit while a worker fills
    grid.writes.clear();
    detached.setValue("TIPO", "depois");
    detached.setValue("Codigo", "1");
    detached.setValue("Novo", "n");
    detached.setValue("codigo", "2");
    EXPECT_EQ(detached.value("tipo"), "depois");
    EXPECT_EQ(detached.value("Valor"), "mantido");  // not written: the copy's value
    EXPECT_EQ(detached.value("ausente"), "");
    EXPECT_EQ(detached.keys(), QStringList({"Codigo", "Tipo", "Valor", "Novo"}));
    EXPECT_TRUE(grid.writes.isEmpty());

    detached.writeTo(grid);
    const QList<QPair<QString, QString>> expected{{"TIPO", "depois"}, {"Codigo", "2"}, {"Novo", "n"}};
    EXPECT_EQ(grid.writes, expected);
    EXPECT_EQ(grid.value("Valor"), "editado depois da cópia");
    EXPECT_EQ(grid.keys(), QStringList({"Codigo", "Tipo", "Valor", "Novo"}));
}

// A fill that fails on a worker leaves in the copy what it wrote before the failure, and
// writeTo brings exactly that to the grid, as a fill on the grid itself would have left it.
TEST(DetachedRowsTest, AFailedStagedFillReachesTheGridAsFarAsItGot) {
    RecordingRows grid({"Codigo", "Tipo"});
    DetachedRows detached(grid);
    const auto fill = [&detached] {
        StagedRows staged(detached);
        staged.setValue("Codigo", "1");
        throw std::runtime_error("codigo is not an integer");
    };
    EXPECT_THROW(fill(), std::runtime_error);
    detached.writeTo(grid);
    EXPECT_EQ(grid.value("Codigo"), "1");
    EXPECT_EQ(grid.value("Tipo"), "");
    EXPECT_EQ(grid.writes.size(), 1);
}

}  // namespace
}  // namespace kestrel::editor
