/*
 * Checks that FillConfigGrids writes the 46 configuration rows in a fixed order, stops with
 * XmlError at a value it cannot read, and writes empty text for parts that are absent. The tests
 * take kCompleteConfig, as it is or edited, open it through a temporary file and hand the fill a
 * RecordingGrids, whose grids log to one shared list. That list is compared with
 * kCompleteConfigRows. Steps are counted from 1, vector indexes from 0.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QRegularExpression>
#include <map>
#include <vector>

#include "config/config_fill.h"
#include "config_fixture.h"
#include "test_files.h"
#include "xml/xml_error.h"

namespace kestrel::quillon {
namespace {

using kestrel::quillon::testing::AsLibraryWrites;
using kestrel::quillon::testing::kCompleteConfig;
using kestrel::quillon::testing::kCompleteConfigRows;
using kestrel::quillon::testing::TempFiles;
using kestrel::xml::XmlError;

// One setValue call. Two writes are equal only when grid, row and value all match.
struct Written {
    QString grid;
    QString row;
    QString value;
    bool operator==(const Written&) const = default;
};

// GoogleTest finds this through the namespace of Written, so a failed comparison prints lines such
// as ValueListEditor1/Uf=BA.
void PrintTo(const Written& w, std::ostream* out) {
    *out << w.grid.toStdString() << '/' << w.row.toStdString() << '=' << w.value.toStdString();
}

// Grids that record every write, in order, across all of them.
class RecordingGrids {
public:
    // The returned function holds `this`, so it must not outlive this object. A grid is made on
    // first request; try_emplace gives back the existing one for a repeated name, and std::map
    // never moves its elements, so references handed out earlier stay valid.
    ConfigGridByName byName() {
        return [this](const QString& name) -> editor::KeyValueRows& {
            return grids_.try_emplace(name, name, writes_).first->second;
        };
    }
    const std::vector<Written>& writes() const { return writes_; }

private:
    class Rows : public editor::KeyValueRows {
    public:
        Rows(QString name, std::vector<Written>& writes) : name_(std::move(name)), writes_(writes) {}
        QString value(const QString&) const override { return QString(); }
        void setValue(const QString& key, const QString& value) override {
            writes_.push_back({name_, key, value});
        }
        QStringList keys() const override { return {}; }

    private:
        QString name_;
        std::vector<Written>& writes_;
    };
    // Declared before grids_, so that it exists before the first Rows refers to it and is
    // destroyed after the last.
    std::vector<Written> writes_;
    std::map<QString, Rows> grids_;
};

// The first `count` expected writes, which is what a fill failing at step count + 1 leaves behind.
// `count` may be at most 46.
std::vector<Written> CompleteRows(size_t count) {
    std::vector<Written> rows;
    for (size_t i = 0; i < count; ++i) {
        const auto& r = kCompleteConfigRows[i];
        rows.push_back({r.grid, r.row, QString::fromUtf8(r.value)});
    }
    return rows;
}

class ConfigFillTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files_.isValid()); }
    config_uf_v100::TXMLTConfigUf open(const QByteArray& bytes) {
        return config_uf_v100::OpenConfigDocument(files_.write(bytes));
    }
    TempFiles files_;
};

TEST_F(ConfigFillTest, ACompleteConfigurationFillsTheRowsInStepOrder) {
    for (const QByteArray& bytes : {kCompleteConfig, AsLibraryWrites(kCompleteConfig)}) {
        RecordingGrids grids;
        FillConfigGrids(grids.byName(), open(bytes));
        EXPECT_EQ(grids.writes(), CompleteRows(kCompleteConfigRows.size()));
    }
}

// kCompleteConfig with the first match of `pattern` replaced by `replacement`.
QByteArray Edited(const char* pattern, const char* replacement) {
    QString text = QString::fromUtf8(kCompleteConfig);
    // The lists span several lines, so the dot has to match line ends too.
    const QRegularExpression expression(QString::fromUtf8(pattern),
                                        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = expression.match(text);
    // Reports a pattern that does not fit the fixture by name. EXPECT, because ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_TRUE(match.hasMatch()) << pattern;
    text.replace(match.capturedStart(), match.capturedLength(), QString::fromUtf8(replacement));
    return text.toUtf8();
}

TEST_F(ConfigFillTest, StopsAtTheFirstStepThatCannotReadItsValue) {
    // A list that is present without an item fails at its first item row, and so does text that is
    // no integer. Without its tipoDocumentoOrigem items, tiposDocumentosOrigem still gives its own
    // campo at step 28, so the failure comes at 29.
    const struct {
        const char* pattern;
        const char* replacement;
        size_t failingStep;
    } cases[] = {
        {"<receitas>.*</receitas>", "<receitas/>", 7},
        {"<detalhamentosReceita>.*?</detalhamentosReceita>", "<detalhamentosReceita/>", 13},
        {"<produtos>.*?</produtos>", "<produtos/>", 17},
        {"<tipoDocumentoOrigem>.*</tipoDocumentoOrigem>", "", 29},
        {"<camposAdicionais>.*?</camposAdicionais>", "<camposAdicionais/>", 38},
        {"<tamanho>44</tamanho>", "<tamanho>abc</tamanho>", 42},
        {"<tamanho>44</tamanho>", "<tamanho/>", 42},
        {"<casasDecimais>3</casasDecimais>", "<casasDecimais>3,0</casasDecimais>", 43},
        {"<versoesXmlCampoAdicional>.*?</versoesXmlCampoAdicional>", "<versoesXmlCampoAdicional/>", 45},
    };
    for (const auto& c : cases) {
        RecordingGrids grids;
        EXPECT_THROW(FillConfigGrids(grids.byName(), open(Edited(c.pattern, c.replacement))), XmlError)
            << c.pattern;
        // The failing step writes nothing and earlier writes stay: for step 7, six rows remain.
        EXPECT_EQ(grids.writes(), CompleteRows(c.failingStep - 1)) << c.pattern;
    }
}

// A schema-valid configuration that leaves out what the schema makes optional is shown whole:
// the rows of what is absent are empty.
TEST_F(ConfigFillTest, WhatTheSchemaMakesOptionalMayBeAbsent) {
    // Here the element is gone altogether, which is no error. Removing camposAdicionais empties
    // eight rows, 38 to 45, since they are all read from its first item.
    const struct {
        const char* pattern;
        const char* replacement;
        std::vector<size_t> emptySteps;  // 1-based
    } cases[] = {
        {"<casasDecimais>3</casasDecimais>", "", {43}},
        {"<tamanho>44</tamanho>", "", {42}},
        {"<produtos>.*?</produtos>", "", {17, 18}},
        {"<periodosApuracao>.*?</periodosApuracao>", "", {22, 23}},
        {"<versoesXmlDocOrigem>.*?</versoesXmlDocOrigem>", "", {31}},
        {"<versoesXml>.*</versoesXml>", "", {46}},
        {"<camposAdicionais>.*?</camposAdicionais>", "", {38, 39, 40, 41, 42, 43, 44, 45}},
    };
    for (const auto& c : cases) {
        RecordingGrids grids;
        EXPECT_NO_THROW(FillConfigGrids(grids.byName(), open(Edited(c.pattern, c.replacement)))) << c.pattern;
        std::vector<Written> expected = CompleteRows(kCompleteConfigRows.size());
        for (size_t step : c.emptySteps) {
            // A cleared QString is null, and QString compares null and empty as equal.
            expected[step - 1].value.clear();
        }
        EXPECT_EQ(grids.writes(), expected) << c.pattern;
    }

    // No receitas at all: every row of a receita is empty, the root's rows are filled.
    RecordingGrids grids;
    FillConfigGrids(grids.byName(), open(Edited("<receitas>.*</receitas>", "")));
    // ASSERT, because the indexes below would run past a shorter list.
    ASSERT_EQ(grids.writes().size(), kCompleteConfigRows.size());
    EXPECT_EQ(grids.writes()[5].value, QString::fromUtf8(kCompleteConfigRows[5].value));
    // Steps 7 to 45 are read from the first receita; step 46 comes from the root again, so the
    // fill must go on past the gap.
    for (size_t step = 7; step <= 45; ++step) {
        EXPECT_EQ(grids.writes()[step - 1].value, QString()) << step;
    }
    EXPECT_EQ(grids.writes()[45].value, QString::fromUtf8(kCompleteConfigRows[45].value));
}

}  // namespace
}  // namespace kestrel::quillon
