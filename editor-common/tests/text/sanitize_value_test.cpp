#include <gtest/gtest.h>

#include <QMap>

#include "qstring_printer.h"
#include "text/sanitize_value.h"

namespace kestrel::editor {
namespace {

TEST(SanitizeValueTest, SanitizedTextTable) {
    struct Case {
        const char* value;
        char kind;
        int maxLength;
        const char* expected;
    };
    const Case cases[] = {
        // trim, drop what the text set lacks, keep small letters small
        {"  ab,c'd  ", 'C', -1, "ab,cd"},
        {"São João", 'C', -1, "Sao Joao"},
        {"Muñoz", 'C', -1, "Muoz"},  // ñ is dropped before accents are replaced
        {"ÀÂÊÔÛÃÕÁÉÍÓÚÇÜ àâêôûãõáéíóúçü", 'c', -1, "AAEOUAOAEIOUCU aaeouaoaeioucu"},
        {"èìòùîäëïöñ", 'C', -1, ""},                         // accented letters outside the set
        {"(71) 3333-4444 |:'\t", 'C', -1, "71 3333-4444 "},  // the inner blank stays
        {".;,<>?/[]{}*&^%$#@!_+-=\"`~\\", 'C', -1, ".;,<>?/[]{}*&^%$#@!_+-=\"`~\\"},
        {" BAHIA ", 'C', 2, "BA"},  // trim first, then cut
        {"1.234,56", 'N', -1, "1.23456"},
        {"-5", 'n', -1, "5"},
        {"abc", 'N', -1, ""},
        {"(71) 3333-4444", 'N', 14, "7133334444"},  // cut to 14, then digits only
        {"2021-01-02", 'D', -1, "20210102"},
        {"  x'y(z)  ", 'X', -1, "x'y(z)"},  // other kinds only trim and cut
        {"  x'y(z)  ", 'X', 3, "x'y"},
        {"\x01\x1f value \x7f", 'X', -1, "value \x7f"},  // codes up to 32 are trimmed, DEL is not
        {"abc", 'C', 0, ""},
        {"abc", 'C', -2, ""},  // negative other than -1 empties
        {"   ", 'C', -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SanitizedText(QString::fromUtf8(c.value), QChar(c.kind), c.maxLength),
                  QString::fromUtf8(c.expected))
            << "value '" << c.value << "' kind " << c.kind << " max " << c.maxLength;
    }
}

TEST(SanitizeValueTest, FilteringLooksAtNoMoreThan255Characters) {
    const QString longText(300, u'a');
    EXPECT_EQ(SanitizedText(longText, u'C', -1), QString(255, u'a'));
    EXPECT_EQ(SanitizedText(QString(300, u'7'), u'N', -1), QString(255, u'7'));
    EXPECT_EQ(SanitizedText(longText, u'X', -1), longText);
    // The window applies before filtering: characters dropped inside it are not refilled from beyond it.
    EXPECT_EQ(SanitizedText(QString(255, u'\'') + "ok", u'C', -1), "");
}

TEST(SanitizeValueTest, TextSetHoldsTheDocumentedCharacters) {
    EXPECT_EQ(kTextCharacterSet.size(), 92);
    EXPECT_EQ(FilterChars(kTextCharacterSet, "abcXYZ"), "abcXYZ");
    EXPECT_EQ(FilterChars(kNumberCharacterSet, "a1.b2,3"), "1.23");
}

TEST(SanitizeValueTest, RemoveAccentsReplacesAll48Letters) {
    EXPECT_EQ(RemoveAccents("áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇ"),
              "aeiouaeiouaeiouaeiouaoncAEIOUAEIOUAEIOUAEIOUAONC");
    EXPECT_EQ(RemoveAccents("ÿ ß x"), "ÿ ß x");
}

class MemoryRows : public KeyValueRows {
public:
    QString value(const QString& key) const override { return rows_.value(key.toLower()); }
    void setValue(const QString& key, const QString& value) override { rows_[key.toLower()] = value; }
    QStringList keys() const override { return rows_.keys(); }

private:
    QMap<QString, QString> rows_;
};

TEST(SanitizeValueTest, RewritesTheRowAndTellsWhetherSomethingIsLeft) {
    MemoryRows rows;
    rows.setValue("Telefone", " (71) 3333-4444 ");
    rows.setValue("Cep", "abc");
    EXPECT_TRUE(SanitizeValue(rows, "telefone", u'N', 14));
    EXPECT_EQ(rows.value("Telefone"), "7133334444");
    EXPECT_FALSE(SanitizeValue(rows, "Cep", u'N', 8));
    EXPECT_EQ(rows.value("Cep"), "");
    EXPECT_FALSE(SanitizeValue(rows, "Absent", u'C', -1));
}

}  // namespace
}  // namespace kestrel::editor
