/*
 * Checks RegionalFormat in both directions: moments become day-first text, and the same text must
 * parse back to the same moment. The other tests cover text that is refused and the formats taken
 * from the process environment. Moments come from one helper that builds whole-second UTC time
 * points, so plain equality is enough.
 */
#include "system/regional_format.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>

namespace kestrel {
namespace {

using namespace std::chrono;

RegionalFormat::TimePoint utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    return sys_days{
               year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}} +
           hours{hour} + minutes{minute} + seconds{second};
}

TEST(RegionalFormatTest, WritesShortDateAndLongTimeLeavingOutMidnight) {
    const struct {
        RegionalFormat::TimePoint moment;
        // Exact midnight drops the time, while one second past it brings all three fields back; a
        // bare date therefore has to parse as 00:00:00.
        const char* text;
    } cases[] = {
        {utc(2030, 1, 2, 13, 4, 5), "02/01/2030 13:04:05"},
        {utc(2030, 1, 2, 0, 0, 0), "02/01/2030"},
        {utc(2030, 1, 2, 0, 0, 1), "02/01/2030 00:00:01"},
        {utc(2049, 12, 31, 23, 59, 59), "31/12/2049 23:59:59"},
    };
    const RegionalFormat format = RegionalFormat::brazilian();
    for (const auto& c : cases) {
        EXPECT_EQ(format.format(c.moment), c.text);
        EXPECT_EQ(format.parse(c.text), c.moment) << c.text;
    }
}

TEST(RegionalFormatTest, RefusesTextsThatAreNotWhollyADate) {
    const RegionalFormat format = RegionalFormat::brazilian();
    for (const char* text : {"", "abc", "02/01/2030 13:04", "02/01/2030 13:04:05 x", "2030-01-02 13:04:05"}) {
        EXPECT_EQ(format.parse(text), std::nullopt) << text;
    }
}

TEST(RegionalFormatTest, NeutralOrMissingLocalesGiveTheBrazilianFormats) {
    kestrel::testing::ScopedEnvironment environment;
    // LC_ALL outranks LANG and the other LC_ variables, so the locale of the machine running the
    // test does not decide the outcome.
    for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_YY.NOPE"}) {
        environment.set("LC_ALL", locale);
        EXPECT_EQ(RegionalFormat::ofEnvironment().format(utc(2031, 7, 9, 8, 7, 6)), "09/07/2031 08:07:06")
            << locale;
    }
}

}  // namespace
}  // namespace kestrel
