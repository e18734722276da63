#pragma once

#include <QChar>
#include <QString>

#include "text/key_value_rows.h"

namespace kestrel::editor {

// The 92 characters a text field may keep: capitals, 28 Portuguese accented
// letters, blank, digits and 27 punctuation marks.
extern const QString kTextCharacterSet;
// What a number field may keep.
extern const QString kNumberCharacterSet;

// Keeps each character whose upper-case form (only ASCII a-z are raised) is in
// `characterSet`; the kept character itself is not changed.
QString FilterChars(const QString& characterSet, const QString& value);

// Replaces the accented vowels, ã, õ, ñ and ç (both cases) by their plain letters.
QString RemoveAccents(const QString& value);

// The value that SanitizeValue leaves: trimmed of characters up to the blank,
// cut to `maxLength` (-1: no cut; any other negative empties it), then for kind
// C/c filtered to the text set with accents removed, for N/n/D/d filtered to
// "0123456789."; other kinds stop after the cut. Filtering looks at no more
// than the first 255 characters.
QString SanitizedText(const QString& value, QChar kind, int maxLength);

// Rewrites the row `key` of `rows` with its sanitized value and tells whether
// that value is non-empty. Callers write a message field only when it is, and
// take the value from the row.
bool SanitizeValue(KeyValueRows& rows, const QString& key, QChar kind, int maxLength);

}  // namespace kestrel::editor
