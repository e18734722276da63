/*
 * Makes typed values ready for their fields while keeping what the fields do not take. FitRow
 * passes a row's value to FitValue, which trims it and lets Classify decide on each character, and
 * then writes the result back to the row. Characters that do not fit and excess length are
 * reported beside the value.
 */
#include "text/field_fit.h"

#include "text/sanitize_value.h"

namespace kestrel::editor {

namespace {

enum class Fate { Keep, Mask, Foreign };

// Strips codes up to 32, control characters included, but leaves a no-break space (U+00A0), which
// QString::trimmed would remove.
QString Trimmed(const QString& value) {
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

bool IsNumberKind(QChar kind) {
    return kind == u'N' || kind == u'n' || kind == u'D' || kind == u'd';
}

bool IsTextKind(QChar kind) {
    return kind == u'C' || kind == u'c';
}

// What a kind does with one character; `c` may be rewritten (accents, capitals).
Fate Classify(QChar& c, QChar kind) {
    if (IsTextKind(kind)) {
        // The set is asked about the letter as typed, before its accent goes: ã is in it and
        // becomes a, while ñ is not and stays, reported as foreign.
        if (!FilterChars(kTextCharacterSet, QString(c)).isEmpty()) {
            c = RemoveAccents(QString(c)).at(0);
            return Fate::Keep;
        }
        return Fate::Foreign;
    }
    if (IsNumberKind(kind)) {
        if (kNumberCharacterSet.contains(c)) {
            return Fate::Keep;
        }
        // How telephones, postal codes and dates are usually written between their digits.
        return QStringLiteral(" ()-/").contains(c) ? Fate::Mask : Fate::Foreign;
    }
    if (kind == kCodeKind) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')) {
            return Fate::Keep;
        }
        return QStringLiteral(" ./-").contains(c) ? Fate::Mask : Fate::Foreign;
    }
    if (kind == kSchemaTextKind) {
        return (c.unicode() >= u' ' && c.unicode() <= 0xFF) ? Fate::Keep : Fate::Foreign;
    }
    return Fate::Keep;
}

}  // namespace

FittedValue FitValue(const QString& typed, QChar kind, int maxLength) {
    FittedValue fitted;
    const QString trimmed = Trimmed(typed);
    fitted.value.reserve(trimmed.size());
    for (QChar c : trimmed) {
        const Fate fate = Classify(c, kind);
        if (fate == Fate::Mask) {
            continue;
        }
        if (fate == Fate::Foreign && !fitted.foreign.contains(c)) {
            fitted.foreign.append(c);
        }
        fitted.value.append(c);
    }
    // Counted after the mask characters are gone: "(71) 3333-4444" of kind N leaves 10 digits, so
    // a maximum of 8 gives an excess of 2. A negative maximum means no limit.
    if (maxLength >= 0 && fitted.value.size() > maxLength) {
        fitted.excess = fitted.value.size() - maxLength;
    }
    return fitted;
}

FittedValue FitRow(KeyValueRows& rows, const QString& key, QChar kind, int maxLength) {
    FittedValue fitted = FitValue(rows.value(key), kind, maxLength);
    rows.setValue(key, fitted.value);
    return fitted;
}

}  // namespace kestrel::editor
