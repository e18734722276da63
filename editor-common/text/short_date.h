#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

namespace kestrel::editor {

// Reads a date typed by the user in `locale`'s short date order and separator
// (for pt_BR day/month/year: "02/01/2021", "2/1/2021", "02/01/21"), optionally
// followed by a blank and a time ("02/01/2021 10:30" or "10:30:15"), which is
// checked and dropped. Two-digit years fall within 50 years of `today`.
//
// The stored form of message dates, "2021-01-02", is read too, so that a file
// opened back into the grids composes again without retyping its dates.
std::optional<QDate> ParseShortDate(const QString& text, const QLocale& locale, QDate today);

// The stored form of message dates: four-digit year, month and day joined by "-".
QString StoredDate(QDate date);

}  // namespace kestrel::editor
