// RegionalFormat on Windows: the user's short date and long time pictures from the locale
// settings ("dd/MM/yyyy", "HH:mm:ss", "h:mm:ss tt"), written and read back by hand, since the
// C library of Windows has no strptime.
#include "system/regional_format.h"

#include <windows.h>

#include <cctype>
#include <vector>

namespace kestrel {

namespace {

// What "t" and "tt" write, from the user's settings.
struct Designators {
    std::string am = "AM";
    std::string pm = "PM";
};

}  // namespace

struct RegionalFormat::Locale {
    Designators designators;
};

namespace {

using namespace std::chrono;

constexpr std::string_view kBrazilianDate = "dd/MM/yyyy";
constexpr std::string_view kBrazilianTime = "HH:mm:ss";

std::string utf8From(const wchar_t* wide) {
    int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

std::string userLocaleInfo(LCTYPE type) {
    wchar_t value[128] = {};
    return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, value, 128) > 0 ? utf8From(value) : std::string();
}

// One element of a picture: a run of one field letter ("dd", "yyyy", "tt") or literal text.
struct Token {
    char field = 0;  // 0: literal
    std::size_t width = 0;
    std::string literal;
};

// Splits a picture; quoted text ('de') is literal. Nothing when the picture holds a field these
// dates do not use (day and month names, eras), so that the caller falls back to Brazil's.
std::optional<std::vector<Token>> tokensOf(std::string_view picture) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < picture.size();) {
        char c = picture[i];
        if (c == '\'') {
            std::size_t close = picture.find('\'', i + 1);
            std::size_t end = close == std::string_view::npos ? picture.size() : close;
            tokens.push_back({0, 0, std::string(picture.substr(i + 1, end - i - 1))});
            i = end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) {
            ++run;
        }
        if (std::string_view("dMyhHmst").find(c) != std::string_view::npos) {
            if ((c == 'd' || c == 'M') && run > 2) {
                return std::nullopt;
            }
            tokens.push_back({c, run, {}});
        } else if (c == 'g') {
            return std::nullopt;
        } else {
            tokens.push_back({0, 0, std::string(picture.substr(i, run))});
        }
        i += run;
    }
    return tokens;
}

struct Fields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int designator = -1;  // -1 none, 0 AM, 1 PM
};

std::string number(int value, std::size_t width) {
    std::string digits = std::to_string(value);
    while (digits.size() < width) {
        digits.insert(digits.begin(), '0');
    }
    return digits;
}

std::string formatWith(const std::vector<Token>& tokens, const Fields& f, const Designators& locale) {
    std::string text;
    for (const Token& t : tokens) {
        int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
        const std::string& designator = f.hour < 12 ? locale.am : locale.pm;
        switch (t.field) {
            case 0:
                text += t.literal;
                break;
            case 'd':
                text += number(f.day, t.width);
                break;
            case 'M':
                text += number(f.month, t.width);
                break;
            case 'y':
                text += t.width <= 2 ? number(f.year % 100, t.width) : number(f.year, t.width);
                break;
            case 'H':
                text += number(f.hour, t.width);
                break;
            case 'h':
                text += number(hour12, t.width);
                break;
            case 'm':
                text += number(f.minute, t.width);
                break;
            case 's':
                text += number(f.second, t.width);
                break;
            case 't':
                text += t.width == 1 ? designator.substr(0, 1) : designator;
                break;
        }
    }
    return text;
}

bool readNumber(std::string_view text, std::size_t& at, std::size_t minDigits, std::size_t maxDigits,
                int& value) {
    std::size_t digits = 0;
    value = 0;
    while (at < text.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at++] - '0');
        ++digits;
    }
    return digits >= minDigits;
}

bool readDesignator(std::string_view text, std::size_t& at, const Token& t, const Designators& locale,
                    int& designator) {
    for (int which = 0; which < 2; ++which) {
        std::string word = which == 0 ? locale.am : locale.pm;
        word = t.width == 1 ? word.substr(0, 1) : word;
        if (!word.empty() && text.substr(at, word.size()) == word) {
            at += word.size();
            designator = which;
            return true;
        }
    }
    return false;
}

bool parseWith(const std::vector<Token>& tokens, std::string_view text, const Designators& locale,
               Fields& f) {
    std::size_t at = 0;
    for (const Token& t : tokens) {
        bool ok = true;
        switch (t.field) {
            case 0:
                ok = text.substr(at, t.literal.size()) == t.literal;
                at += ok ? t.literal.size() : 0;
                break;
            case 'd':
                ok = readNumber(text, at, t.width, 2, f.day);
                break;
            case 'M':
                ok = readNumber(text, at, t.width, 2, f.month);
                break;
            case 'y':
                ok = t.width <= 2 ? readNumber(text, at, 2, 2, f.year) : readNumber(text, at, 4, 4, f.year);
                if (ok && t.width <= 2) {
                    f.year += f.year < 30 ? 2000 : 1900;  // Windows' two-digit year window
                }
                break;
            case 'H':
            case 'h':
                ok = readNumber(text, at, t.width, 2, f.hour);
                break;
            case 'm':
                ok = readNumber(text, at, t.width, 2, f.minute);
                break;
            case 's':
                ok = readNumber(text, at, t.width, 2, f.second);
                break;
            case 't':
                ok = readDesignator(text, at, t, locale, f.designator);
                break;
        }
        if (!ok) {
            return false;
        }
    }
    if (f.designator >= 0) {
        f.hour = f.hour % 12 + (f.designator == 1 ? 12 : 0);
    }
    return at == text.size();
}

// strftime patterns of the tests and of the Brazilian default, as Windows pictures.
std::string pictureOf(std::string_view pattern) {
    std::string picture;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 == pattern.size()) {
            picture += pattern[i];
            continue;
        }
        switch (pattern[++i]) {
            case 'd':
                picture += "dd";
                break;
            case 'm':
                picture += "MM";
                break;
            case 'Y':
                picture += "yyyy";
                break;
            case 'y':
                picture += "yy";
                break;
            case 'H':
                picture += "HH";
                break;
            case 'I':
                picture += "hh";
                break;
            case 'M':
                picture += "mm";
                break;
            case 'S':
                picture += "ss";
                break;
            case 'p':
                picture += "tt";
                break;
            default:
                picture += pattern[i];
                break;
        }
    }
    return picture;
}

}  // namespace

RegionalFormat::RegionalFormat(std::string shortDate, std::string longTime, std::shared_ptr<Locale> locale)
    : shortDate_(std::move(shortDate)), longTime_(std::move(longTime)), locale_(std::move(locale)) {}

RegionalFormat RegionalFormat::withPatterns(std::string shortDate, std::string longTime) {
    return RegionalFormat(pictureOf(shortDate), pictureOf(longTime), std::make_shared<Locale>());
}

RegionalFormat RegionalFormat::brazilian() {
    return RegionalFormat(std::string(kBrazilianDate), std::string(kBrazilianTime),
                          std::make_shared<Locale>());
}

RegionalFormat RegionalFormat::ofEnvironment() {
    std::string shortDate = userLocaleInfo(LOCALE_SSHORTDATE);
    std::string longTime = userLocaleInfo(LOCALE_STIMEFORMAT);
    if (shortDate.empty() || longTime.empty() || !tokensOf(shortDate) || !tokensOf(longTime)) {
        return brazilian();
    }
    auto locale = std::make_shared<Locale>();
    std::string am = userLocaleInfo(LOCALE_S1159);
    std::string pm = userLocaleInfo(LOCALE_S2359);
    if (!am.empty() && !pm.empty()) {
        locale->designators = {am, pm};
    }
    return RegionalFormat(std::move(shortDate), std::move(longTime), std::move(locale));
}

std::string RegionalFormat::format(TimePoint moment) const {
    const sys_days day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(moment - day));
    Fields f{static_cast<int>(date.year()),
             static_cast<int>(unsigned(date.month())),
             static_cast<int>(unsigned(date.day())),
             static_cast<int>(time.hours().count()),
             static_cast<int>(time.minutes().count()),
             static_cast<int>(time.seconds().count())};
    const bool midnight = f.hour == 0 && f.minute == 0 && f.second == 0;
    const std::string picture = midnight ? shortDate_ : shortDate_ + " " + longTime_;
    return formatWith(tokensOf(picture).value_or(std::vector<Token>{}), f, locale_->designators);
}

std::optional<RegionalFormat::TimePoint> RegionalFormat::parse(std::string_view text) const {
    for (const std::string& picture : {shortDate_ + " " + longTime_, shortDate_}) {
        Fields f;
        std::optional<std::vector<Token>> tokens = tokensOf(picture);
        if (!tokens || !parseWith(*tokens, text, locale_->designators, f)) {
            continue;
        }
        const year_month_day date{year{f.year}, month{static_cast<unsigned>(f.month)},
                                  day{static_cast<unsigned>(f.day)}};
        if (!date.ok() || f.hour > 23 || f.minute > 59 || f.second > 60) {
            continue;
        }
        return sys_days(date) + hours(f.hour) + minutes(f.minute) + seconds(f.second);
    }
    return std::nullopt;
}

}  // namespace kestrel
