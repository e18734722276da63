#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// How an editor writes one message field from a grid row: the row is cleaned by
// SanitizeValue with `kind` and `maxLength`, and the message layout accepts in the
// field what `pattern` matches whole (empty: anything), described by `accepted`.
struct FieldRule {
    QChar kind;
    int maxLength;
    QString pattern;
    QString accepted;  // Portuguese, e.g. "10 ou 14 dígitos"
};

// What sanitizing one row gave: whether its element is written, and the sentences
// (Portuguese, for the log) that tell the user what became of the value typed.
struct SanitizedField {
    bool write = false;
    QStringList notes;
};

// For rows whose cleaning by SanitizeValue destroys no value the layout accepts (a one-letter flag,
// the environment digit): the value is cleaned as ever, and the user told. Rows that cleaning
// would damage take FitRow (field_fit.h) instead, which keeps everything.
//
// Sanitizes the row `key` as SanitizeValue does (the cleaned value stays in the row)
// and never changes a value silently: a note says when the value typed was cut or
// filtered (blanks trimmed at the ends are not worth one), when it was emptied and so
// left out, and when what is written does not fit the rule; such a value is written as
// it stands, so that "Validar" and the service can say what is wrong with it.
SanitizedField SanitizeField(KeyValueRows& rows, const QString& key, const FieldRule& rule);

}  // namespace kestrel::editor
