#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class QPlainTextEdit;

namespace kestrel::editor {

// The time format of log lines: the locale's long time format without its
// time-zone field ("HH:mm:ss" in pt_BR), as regional settings give it.
QString LongTimeFormat(const QLocale& locale);

// "02/01/2021 10:11:12" in pt_BR: short date, a blank, long time.
QString LogTimestamp(const QDateTime& moment, const QLocale& locale);

// Appends one line to the log memo: the current timestamp in the default
// locale directly followed by `text` (log texts start with " - ").
void AppendLog(QPlainTextEdit& log, const QString& text);

}  // namespace kestrel::editor
