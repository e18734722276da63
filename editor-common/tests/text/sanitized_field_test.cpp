/*
 * Checks what SanitizeField does with one typed value under a field rule: what stays in the row,
 * whether the field is to be written, and which Portuguese notes come back for the user. Each
 * table entry gets its own RecordingRows, so nothing carries over between entries.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"
#include "text/recording_rows.h"
#include "text/sanitized_field.h"

namespace kestrel::editor {
namespace {

// No maximum length (-1), so a number of 15 digits is kept whole and is reported by the pattern
// instead of being cut to 14 digits that would look right.
const FieldRule kReceipt{u'N', -1, QStringLiteral("[0-9]{10}|[0-9]{14}"), QStringLiteral("10 ou 14 dígitos")};
// The cut to one character comes before the pattern is tried: "Sim" becomes "S" and fits, while
// "n" keeps its small letter and does not.
const FieldRule kFlag{u'C', 1, QStringLiteral("[SN]"), QStringLiteral("S ou N")};

TEST(SanitizedFieldTest, WhatBecameOfTheValueTyped) {
    struct Case {
        const char* typed;
        FieldRule rule;
        bool write;
        const char* row;  // the row afterwards
        QStringList notes;
    };
    // A value that breaks the pattern still has write true; one with nothing left has it false,
    // with a note only if something was typed.
    const Case cases[] = {
        {"26000000000001", kReceipt, true, "26000000000001", {}},
        {"  2100257819 ", kReceipt, true, "2100257819", {}},  // trimming alone is no news
        {"", kReceipt, false, "", {}},
        {"21-00257819",
         kReceipt,
         true,
         "2100257819",
         {"Campo \"numeroRecibo\": o valor digitado \"21-00257819\" foi gravado como \"2100257819\"."}},
        {"260000000000011",
         kReceipt,
         true,
         "260000000000011",
         {"Campo \"numeroRecibo\": \"260000000000011\" não é o que o leiaute aceita (10 ou 14 dígitos); foi "
          "gravado assim mesmo: confira com \"Validar\" antes de enviar."}},
        {"recibo",
         kReceipt,
         false,
         "",
         {"Campo \"numeroRecibo\": o valor digitado \"recibo\" ficou vazio depois da limpeza e não foi "
          "gravado "
          "na mensagem."}},
        {"Sim",
         kFlag,
         true,
         "S",
         {"Campo \"numeroRecibo\": o valor digitado \"Sim\" foi gravado como \"S\"."}},
        {"n",
         kFlag,
         true,
         "n",
         {"Campo \"numeroRecibo\": \"n\" não é o que o leiaute aceita (S ou N); foi gravado assim mesmo: "
          "confira "
          "com \"Validar\" antes de enviar."}},
    };
    for (const Case& c : cases) {
        RecordingRows rows({"numeroRecibo"});
        rows.setValue("numeroRecibo", QString::fromUtf8(c.typed));
        const SanitizedField field = SanitizeField(rows, "numeroRecibo", c.rule);
        EXPECT_EQ(field.write, c.write) << c.typed;
        EXPECT_EQ(rows.value("numeroRecibo"), QString::fromUtf8(c.row)) << c.typed;
        EXPECT_EQ(field.notes, c.notes) << c.typed;
    }
}

}  // namespace
}  // namespace kestrel::editor
