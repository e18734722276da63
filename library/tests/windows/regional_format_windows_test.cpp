// Dates in the user's Windows pictures ("dd/MM/yyyy HH:mm:ss", "M/d/yyyy h:mm:ss tt", ...).
#include "system/regional_format.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using namespace std::chrono;

// Builds the moment from calendar fields taken as UTC, so expected values do not depend on the
// machine's time zone.
RegionalFormat::TimePoint utc(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    return sys_days{
               year_month_day{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}}} +
           hours{hour} + minutes{minute} + seconds{second};
}

TEST(RegionalFormatWindows, TheUsersPicturesReadBackWhatTheyWrite) {
    const RegionalFormat format = RegionalFormat::ofEnvironment();
    // The hours sit where a twelve-hour picture is easiest to misread: 13:04 afternoon, 00:00 and
    // 00:30 after midnight, 12:00:01 after noon. Days such as 2 January would come back as 1
    // February if parsing swapped day and month.
    for (auto moment : {utc(2030, 1, 2, 13, 4, 5), utc(2030, 11, 12, 0, 0, 0), utc(2031, 7, 9, 0, 30, 0),
                        utc(2049, 12, 31, 23, 59, 59), utc(2030, 3, 4, 12, 0, 1)}) {
        const std::string text = format.format(moment);
        EXPECT_EQ(format.parse(text), moment) << text;
    }
}

TEST(RegionalFormatWindows, TwelveHourPatternsUseTheDesignators) {
    const RegionalFormat format = RegionalFormat::withPatterns("%m/%d/%Y", "%I:%M:%S %p");
    // Hour 13 is written as 01 PM and hour 0 as 12 AM; reading back, 12 PM must stay 12 and 12 AM
    // must become 0.
    EXPECT_EQ(format.format(utc(2030, 1, 2, 13, 4, 5)), "01/02/2030 01:04:05 PM");
    EXPECT_EQ(format.format(utc(2030, 1, 2, 0, 4, 5)), "01/02/2030 12:04:05 AM");
    EXPECT_EQ(format.parse("01/02/2030 12:04:05 PM"), utc(2030, 1, 2, 12, 4, 5));
    EXPECT_EQ(format.parse("01/02/2030 12:04:05 AM"), utc(2030, 1, 2, 0, 4, 5));
    EXPECT_EQ(format.parse("13/02/2030"), std::nullopt) << "no thirteenth month";
}

}  // namespace
}  // namespace kestrel
