// Dates as the user's regional settings write them: the short date format, one blank, the long
// time format. The formats come from the LC_TIME locale of the environment; where that is C/POSIX
// (or not installed) the Brazilian formats apply (dd/mm/yyyy hh:mm:ss), the region of our users.
//
// Dates are written as the certificate holds them (UTC): no time zone conversion is made, and
// parse() reads them back the same way, so a written text always reads back to the same moment.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class RegionalFormat {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static RegionalFormat brazilian();
    static RegionalFormat ofEnvironment();
    // strftime patterns read and written in the C locale.
    static RegionalFormat withPatterns(std::string shortDate, std::string longTime);

    // The date, then the time unless it is exactly midnight.
    std::string format(TimePoint moment) const;

    // Reads a text written by format() back; nullopt when it is not a date in these formats.
    std::optional<TimePoint> parse(std::string_view text) const;

private:
    struct Locale;
    RegionalFormat(std::string shortDate, std::string longTime, std::shared_ptr<Locale> locale);

    std::string shortDate_;           // strftime pattern
    std::string longTime_;            // strftime pattern
    std::shared_ptr<Locale> locale_;  // the locale the patterns are read and written in
};

}  // namespace kestrel
