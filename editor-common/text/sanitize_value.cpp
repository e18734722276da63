/*
 * Cleans the values of grid rows before they go into a message. SanitizeValue reads a row, passes
 * it through SanitizedText and stores the result back; SanitizedText trims, cuts and then filters
 * according to the kind. The order of these steps affects the result.
 */
#include "text/sanitize_value.h"

namespace kestrel::editor {

// Plain lower-case letters are absent because FilterChars raises them before looking; accented
// ones are not raised, so both cases are listed.
const QString kTextCharacterSet = QStringLiteral(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "àâêôûãõáéíóúçü"
    "ÀÂÊÔÛÃÕÁÉÍÓÚÇÜ"
    " 0123456789"
    ".;,<>?/[]{}*&^%$#@!_+-=\"`~\\");

const QString kNumberCharacterSet = QStringLiteral("0123456789.");

namespace {

// Filtering has always worked on a 255-character buffer.
constexpr int kFilterWindow = 255;

// Paired by position with kPlain, so both strings must keep the same length and order: ç at index
// 23 gives c.
const QString kAccented = QStringLiteral("áéíóúàèìòùâêîôûäëïöüãõñçÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÄËÏÖÜÃÕÑÇ");
const QString kPlain = QStringLiteral("aeiouaeiouaeiouaeiouaoncAEIOUAEIOUAEIOUAEIOUAONC");

QChar AsciiUpper(QChar c) {
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

// Counts every control character as blank, such as U+0001, but keeps a no-break space.
QString TrimControlAndBlank(const QString& value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    while (begin < end && value[begin].unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && value[end - 1].unicode() <= u' ') {
        --end;
    }
    return value.mid(begin, end - begin);
}

QString Cut(const QString& value, int maxLength) {
    if (maxLength == -1) {
        return value;
    }
    return maxLength < 0 ? QString() : value.left(maxLength);
}

bool IsTextKind(QChar kind) {
    return kind == u'C' || kind == u'c';
}

bool IsNumberKind(QChar kind) {
    return kind == u'N' || kind == u'n' || kind == u'D' || kind == u'd';
}

}  // namespace

QString FilterChars(const QString& characterSet, const QString& value) {
    QString kept;
    kept.reserve(value.size());
    for (QChar c : value) {
        if (characterSet.contains(AsciiUpper(c))) {
            kept.append(c);
        }
    }
    return kept;
}

QString RemoveAccents(const QString& value) {
    QString plain = value;
    for (QChar& c : plain) {
        const qsizetype at = kAccented.indexOf(c);
        if (at >= 0) {
            c = kPlain[at];
        }
    }
    return plain;
}

QString SanitizedText(const QString& value, QChar kind, int maxLength) {
    // Trimming first keeps leading blanks from using up the length; the cut may still leave a
    // blank at the end, as "ab cd" cut to 3 gives "ab ".
    const QString cut = Cut(TrimControlAndBlank(value), maxLength);
    if (IsTextKind(kind)) {
        // Filtering must come first: ñ is not in the text set and is dropped, whereas removing
        // accents earlier would keep it as n.
        return RemoveAccents(FilterChars(kTextCharacterSet, cut.left(kFilterWindow)));
    }
    if (IsNumberKind(kind)) {
        return FilterChars(kNumberCharacterSet, cut.left(kFilterWindow));
    }
    return cut;
}

bool SanitizeValue(KeyValueRows& rows, const QString& key, QChar kind, int maxLength) {
    const QString sanitized = SanitizedText(rows.value(key), kind, maxLength);
    rows.setValue(key, sanitized);
    return !sanitized.isEmpty();
}

}  // namespace kestrel::editor
