#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "text/field_fit.h"

namespace kestrel::editor {
namespace {

TEST(FieldFitTest, KeepsEverythingTypedAndSaysWhatDoesNotFit) {
    struct Case {
        const char* typed;
        char kind;
        int maxLength;
        const char* value;
        const char* foreign;
        int excess;
    };
    const Case cases[] = {
        // Code kind: masks go, letters are raised, nothing else is lost.
        {" 12.ABC.345/01de-35 ", 'A', 14, "12ABC34501DE35", "", 0},
        {"11.222.333/0001-81", 'A', 14, "11222333000181", "", 0},
        {"12ABC34501DE351", 'A', 14, "12ABC34501DE351", "", 1},
        {"12ABC!34501DE3", 'A', 14, "12ABC!34501DE3", "!", 0},
        {"3526 0611 2223 3300 0181 5500 1000 0045 1210 0004 5128", 'A', 44,
         "35260611222333000181550010000045121000045128", "", 0},
        {"22br00000000001", 'A', 44, "22BR00000000001", "", 0},
        // Schema text: accents and punctuation stay; only what Latin-1 lacks is foreign.
        {"  Comércio São João (Filial) D'Ávila ", 'T', 60, "Comércio São João (Filial) D'Ávila", "", 0},
        {"Preço em €", 'T', 60, "Preço em €", "€", 0},
        {"Conv. ICMS nº 142/18", 'T', 5, "Conv. ICMS nº 142/18", "", 15},
        // Number kinds: telephone masks go; a decimal comma is kept and reported, not dropped.
        {"(71) 3322-4455", 'N', 14, "7133224455", "", 0},
        {"1.234,56", 'N', 15, "1.234,56", ",", 0},
        {"12345678901234567890", 'N', 20, "12345678901234567890", "", 0},
        {"123456789012", 'N', 10, "123456789012", "", 2},
        // Text kind: accents of the text set replaced, the rest kept.
        {" bahia ", 'C', 2, "bahia", "", 3},
        {"São João", 'C', -1, "Sao Joao", "", 0},
        {"Muñoz's", 'C', -1, "Muñoz's", "ñ'", 0},
        // Other kinds take everything.
        {"  x'y€  ", 'S', 100, "x'y€", "", 0},
        {"   ", 'N', 5, "", "", 0},
    };
    for (const Case& c : cases) {
        const FittedValue fitted = FitValue(QString::fromUtf8(c.typed), QChar(c.kind), c.maxLength);
        EXPECT_EQ(fitted.value, QString::fromUtf8(c.value)) << c.typed;
        EXPECT_EQ(fitted.foreign, QString::fromUtf8(c.foreign)) << c.typed;
        EXPECT_EQ(fitted.excess, c.excess) << c.typed;
        EXPECT_EQ(fitted.fits(), *c.foreign == '\0' && c.excess == 0) << c.typed;
    }
}

TEST(FieldFitTest, RewritesTheRowWithTheWholeValue) {
    class Rows : public KeyValueRows {
    public:
        QString value(const QString&) const override { return value_; }
        void setValue(const QString&, const QString& value) override { value_ = value; }
        QStringList keys() const override { return {"CNPJ"}; }
        QString value_ = " 12.abc.345/01de-35x ";
    } rows;
    const FittedValue fitted = FitRow(rows, "CNPJ", kCodeKind, 14);
    EXPECT_EQ(rows.value_, "12ABC34501DE35X");
    EXPECT_EQ(fitted.value, rows.value_);
    EXPECT_EQ(fitted.excess, 1);
}

}  // namespace
}  // namespace kestrel::editor
