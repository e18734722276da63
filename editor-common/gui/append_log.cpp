/*
 * Stamps log lines with the date and time in the user's regional format and appends them to the
 * log widget.
 */
#include "gui/append_log.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

namespace kestrel::editor {

QString LongTimeFormat(const QLocale& locale) {
    // Takes the run of t letters and the blanks before it: "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression timeZone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(timeZone).trimmed();
}

QString LogTimestamp(const QDateTime& moment, const QLocale& locale) {
    return locale.toString(moment.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(moment.time(), LongTimeFormat(locale));
}

void AppendLog(QPlainTextEdit& log, const QString& text) {
    log.appendPlainText(LogTimestamp(QDateTime::currentDateTime(), QLocale()) + text);
}

}  // namespace kestrel::editor
