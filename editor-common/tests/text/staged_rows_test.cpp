/*
 * Exercises the delayed writing of StagedRows against a RecordingRows grid, whose list of writes
 * shows what reached it and when. One test leaves the staging scope normally, the other through an
 * exception. Final checks follow the scope's end because the destructor does the writing.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "qstring_printer.h"
#include "recording_rows.h"

#include "text/staged_rows.h"

namespace kestrel::editor {
namespace {

TEST(StagedRowsTest, WritesEachKeysLastValueOnceWhenDone) {
    RecordingRows grid({"Codigo", "Tipo"});
    grid.setValue("Tipo", "antes");
    // The set-up write is recorded as well, so it is dropped to leave only what the staging passes
    // on.
    grid.writes.clear();
    {
        StagedRows staged(grid);
        for (int guide = 1; guide <= 1000; ++guide) {
            staged.setValue("Codigo", QString::number(guide));
            staged.setValue("NOVO", "n" + QString::number(guide));
            staged.setValue("novo", "m" + QString::number(guide));
        }
        EXPECT_EQ(staged.value("codigo"), "1000");
        EXPECT_EQ(staged.value("Tipo"), "antes");  // not written: read from the grid
        EXPECT_EQ(staged.keys(), QStringList({"Codigo", "Tipo", "NOVO"}));
        EXPECT_TRUE(grid.writes.isEmpty());
    }
    // NOVO and novo fold to one key, which keeps its first spelling and its last value.
    const QList<QPair<QString, QString>> expected{{"Codigo", "1000"}, {"NOVO", "m1000"}};
    EXPECT_EQ(grid.writes, expected);
    EXPECT_EQ(grid.keys(), QStringList({"Codigo", "Tipo", "NOVO"}));
    EXPECT_EQ(grid.value("novo"), "m1000");
}

TEST(StagedRowsTest, AFillThatFailsLeavesWhatItWroteBeforeTheFailure) {
    RecordingRows grid({"Codigo", "Tipo"});
    const auto fill = [&grid] {
        StagedRows staged(grid);
        staged.setValue("Codigo", "1");
        throw std::runtime_error("codigo is not an integer");
    };
    EXPECT_THROW(fill(), std::runtime_error);
    EXPECT_EQ(grid.value("Codigo"), "1");
    EXPECT_EQ(grid.value("Tipo"), "");
}

}  // namespace
}  // namespace kestrel::editor
