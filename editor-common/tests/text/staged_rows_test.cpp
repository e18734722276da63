#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <stdexcept>

#include "qstring_printer.h"

#include "text/staged_rows.h"

namespace kestrel::editor {
namespace {

// Rows that record every write they get.
class RecordingRows : public KeyValueRows {
public:
    explicit RecordingRows(const QStringList& keys) {
        for (const QString& key : keys) {
            rows_.append({key, QString()});
        }
    }
    QString value(const QString& key) const override {
        const int row = rowOf(key);
        return row < 0 ? QString() : rows_[row].second;
    }
    void setValue(const QString& key, const QString& value) override {
        writes.append({key, value});
        const int row = rowOf(key);
        row < 0 ? rows_.append({key, value}) : void(rows_[row].second = value);
    }
    QStringList keys() const override {
        QStringList all;
        for (const auto& row : rows_) {
            all.append(row.first);
        }
        return all;
    }
    QList<QPair<QString, QString>> writes;

private:
    int rowOf(const QString& key) const {
        for (int row = 0; row < rows_.size(); ++row) {
            if (rows_[row].first.compare(key, Qt::CaseInsensitive) == 0) {
                return row;
            }
        }
        return -1;
    }
    QList<QPair<QString, QString>> rows_;
};

TEST(StagedRowsTest, WritesEachKeysLastValueOnceWhenDone) {
    RecordingRows grid({"Codigo", "Tipo"});
    grid.setValue("Tipo", "antes");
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
