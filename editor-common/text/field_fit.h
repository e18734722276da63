#pragma once

#include <QChar>
#include <QString>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// Kinds of a field beyond SanitizeValue's text ('C') and number ('N', 'D') kinds, for fields whose
// values those kinds would damage:
//   'A' a code of capitals and digits (CNPJ, access key): blanks and the mask characters ". / -" go,
//       small ASCII letters are raised; it takes 0-9 and A-Z;
//   'T' free text as the GNRE schemas type it: it takes the blank and every Latin-1 character
//       above it, accents included, and changes none.
// Any other letter takes everything (SanitizeValue only trims and cuts such kinds).
constexpr QChar kCodeKind = u'A';
constexpr QChar kSchemaTextKind = u'T';

// A typed value made ready for its field without losing anything: trimmed, then for kind C the
// accents of the text set replaced, for N/D the blanks and the mask characters "( ) - /" removed,
// for A as above; what the kind does not take and what goes beyond the maximum length stay.
struct FittedValue {
    QString value;
    // Characters of `value` the kind does not take, each once, in order of appearance.
    QString foreign;
    // How many characters `value` has beyond the maximum length (0 when it fits or there is none).
    qsizetype excess = 0;

    bool fits() const { return foreign.isEmpty() && excess == 0; }
};

FittedValue FitValue(const QString& typed, QChar kind, int maxLength);

// SanitizeValue's counterpart that loses nothing: the row `key` of `rows` is rewritten with
// FitValue's value, which is returned whole (nothing dropped, nothing cut), so the caller writes
// it as it is and reports a value that does not fit.
FittedValue FitRow(KeyValueRows& rows, const QString& key, QChar kind, int maxLength);

}  // namespace kestrel::editor
