/*
 * Checks that ParseShortDate reads a date in the locale's order or in year-month-day form and
 * yields nullopt for other text, and that StoredDate writes the year-month-day form.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "text/short_date.h"

namespace kestrel::editor {
namespace {

TEST(ShortDateTest, ReadsRegionalAndStoredForms) {
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Passed in rather than read from the clock, so the two-digit years give the same result on
    // any day: "21" is expected as 2021 and "80" as 1980.
    const QDate today(2025, 6, 1);
    struct Case {
        const QLocale* locale;
        const char* text;
        QDate expected;  // invalid: no date
    };
    // Both locales must reach 2 January 2021, from "2/1/2021" in Brazil and "1/2/2021" in the US.
    // A valid time after the date is dropped, but "25:00" rejects the whole text.
    const Case cases[] = {
        {&brazil, "02/01/2021", QDate(2021, 1, 2)},
        {&brazil, "2/1/2021", QDate(2021, 1, 2)},
        {&brazil, " 02/01/2021 ", QDate(2021, 1, 2)},
        {&brazil, "02/01/21", QDate(2021, 1, 2)},
        {&brazil, "02/01/80", QDate(1980, 1, 2)},
        {&brazil, "02/01/2021 10:30", QDate(2021, 1, 2)},
        {&brazil, "02/01/2021 10:30:59", QDate(2021, 1, 2)},
        {&brazil, "2021-01-02", QDate(2021, 1, 2)},  // stored form, as a file opens back
        {&us, "1/2/2021", QDate(2021, 1, 2)},
        {&us, "2021-01-02", QDate(2021, 1, 2)},
        {&brazil, "", QDate()},
        {&brazil, "31/02/2021", QDate()},
        {&brazil, "02/13/2021", QDate()},
        {&brazil, "02-01-2021", QDate()},
        {&brazil, "02/01", QDate()},
        {&brazil, "02/01/2021 25:00", QDate()},
        {&brazil, "02/01/2021 amanhã", QDate()},
        {&brazil, "x2/01/2021", QDate()},
        {&brazil, "2021-13-02", QDate()},
        {&brazil, "002/01/2021", QDate()},
    };
    for (const Case& c : cases) {
        const std::optional<QDate> parsed = ParseShortDate(QString::fromUtf8(c.text), *c.locale, today);
        // A default QDate() is invalid, so those rows expect nullopt, not an optional holding an
        // invalid date.
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed, c.expected) << c.text;
        } else {
            EXPECT_EQ(parsed, std::nullopt) << c.text;
        }
    }
}

TEST(ShortDateTest, StoredFormIsYearMonthDay) {
    EXPECT_EQ(StoredDate(QDate(2021, 1, 2)), "2021-01-02");
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(StoredDate(QDate(987, 12, 31)), "0987-12-31");
}

}  // namespace
}  // namespace kestrel::editor
