/*
 * Turns typed dates into QDate and back into the stored text form. ParseShortDate splits off and
 * checks an optional time, tries the stored form, and then reads the date by the field order and
 * separator that OrderOf takes from the locale. A text that fails any step gives nullopt, never a
 * partly read date. The caller passes in today, so the result does not depend on the clock.
 */
#include "text/short_date.h"

#include <QRegularExpression>
#include <QStringList>

namespace kestrel::editor {

namespace {

// Positions of the fields after splitting at the separator; the defaults stand for whatever the
// locale's format does not supply.
struct DateOrder {
    int day = 0;
    int month = 1;
    int year = 2;
    QChar separator = u'/';
};

// Field order and separator of the locale's short date format ("dd/MM/yyyy").
DateOrder OrderOf(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    DateOrder order;
    int field = 0;
    QChar previous;
    bool separatorSeen = false;
    for (QChar c : format) {
        const bool letter = c == u'd' || c == u'M' || c == u'y';
        // Only the first letter of a run opens a field: in "dd/MM/yyyy" the day gets 0, the month
        // 1 and the year 2.
        if (letter && c != previous) {
            if (c == u'd') {
                order.day = field;
            } else if (c == u'M') {
                order.month = field;
            } else {
                order.year = field;
            }
            ++field;
        } else if (!letter && !separatorSeen && field > 0) {
            order.separator = c;
            separatorSeen = true;
        }
        previous = letter ? c : QChar();
    }
    return order;
}

int ExpandYear(int year, int digits, QDate today) {
    if (digits > 2) {
        return year;
    }
    // The century that puts the year within 50 years of today.
    int full = today.year() - today.year() % 100 + year;
    // The range runs from 50 years back to 49 ahead, exactly 100 years, so each two-digit year has
    // one reading. With today in 2021, 70 stays 2070 but 80 becomes 2080, exceeds 2070 and drops
    // to 1980.
    if (full > today.year() + 49) {
        full -= 100;
    } else if (full < today.year() - 50) {
        full += 100;
    }
    return full;
}

bool IsValidTime(const QString& text) {
    static const QRegularExpression time(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt();
    // The pattern checks only the shape; QTime refuses values out of range, such as 24:00.
    return QTime(hours, minutes, seconds).isValid();
}

std::optional<QDate> ParseStored(const QString& text) {
    static const QRegularExpression stored(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = stored.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // QDate refuses dates that match the pattern but are not in the calendar, such as 2021-02-30.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QDate> ParseRegional(const QString& text, const QLocale& locale, QDate today) {
    const DateOrder order = OrderOf(locale);
    const QStringList fields = text.split(order.separator);
    if (fields.size() != 3) {
        return std::nullopt;
    }
    // Checked before toInt, which would also accept a sign.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    for (const QString& field : fields) {
        if (!digits.match(field).hasMatch()) {
            return std::nullopt;
        }
    }
    const QString& yearText = fields[order.year];
    // The length limits stop a year from being read as a day: "2021/01/02" fails in day/month/year
    // order.
    if (fields[order.day].size() > 2 || fields[order.month].size() > 2 || yearText.size() > 4) {
        return std::nullopt;
    }
    const QDate date(ExpandYear(yearText.toInt(), int(yearText.size()), today), fields[order.month].toInt(),
                     fields[order.day].toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace

std::optional<QDate> ParseShortDate(const QString& text, const QLocale& locale, QDate today) {
    const QString trimmed = text.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    const QString datePart = blank < 0 ? trimmed : trimmed.left(blank);
    // A bad time rejects the whole text, so "02/01/2021 25:00" does not pass as a date.
    if (blank >= 0 && !IsValidTime(trimmed.mid(blank + 1).trimmed())) {
        return std::nullopt;
    }
    // Tried first so that year-month-day order holds whatever the locale.
    if (const std::optional<QDate> stored = ParseStored(datePart)) {
        return stored;
    }
    return ParseRegional(datePart, locale, today);
}

QString StoredDate(QDate date) {
    // An invalid date gives an empty string.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace kestrel::editor
