#include "system/regional_format.h"

#include <cstdlib>
#include <ctime>

#include <langinfo.h>
#include <locale.h>

namespace kestrel {

struct RegionalFormat::Locale {
    explicit Locale(locale_t opened) : handle(opened) {}
    ~Locale() {
        if (handle != nullptr) {
            freelocale(handle);
        }
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;
    locale_t handle;
};

namespace {

constexpr std::string_view kBrazilianDate = "%d/%m/%Y";
constexpr std::string_view kBrazilianTime = "%H:%M:%S";

// The locale name that LC_TIME takes from the environment, by the POSIX precedence.
std::string environmentTimeLocale() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "C";
}

bool isNeutralLocale(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

}  // namespace

RegionalFormat::RegionalFormat(std::string shortDate, std::string longTime, std::shared_ptr<Locale> locale)
    : shortDate_(std::move(shortDate)), longTime_(std::move(longTime)), locale_(std::move(locale)) {}

RegionalFormat RegionalFormat::withPatterns(std::string shortDate, std::string longTime) {
    return RegionalFormat(std::move(shortDate), std::move(longTime),
                          std::make_shared<Locale>(newlocale(LC_ALL_MASK, "C", nullptr)));
}

RegionalFormat RegionalFormat::brazilian() {
    // The Brazilian patterns are numeric, so the C locale reads and writes them.
    return withPatterns(std::string(kBrazilianDate), std::string(kBrazilianTime));
}

RegionalFormat RegionalFormat::ofEnvironment() {
    const std::string name = environmentTimeLocale();
    if (isNeutralLocale(name)) {
        return brazilian();
    }
    locale_t handle = newlocale(LC_TIME_MASK, name.c_str(), nullptr);
    if (handle == nullptr) {
        return brazilian();
    }
    auto locale = std::make_shared<Locale>(handle);
    std::string shortDate = nl_langinfo_l(D_FMT, handle);
    std::string longTime = nl_langinfo_l(T_FMT, handle);
    if (shortDate.empty() || longTime.empty()) {
        return brazilian();
    }
    return RegionalFormat(std::move(shortDate), std::move(longTime), std::move(locale));
}

std::string RegionalFormat::format(TimePoint moment) const {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    const bool midnight = parts.tm_hour == 0 && parts.tm_min == 0 && parts.tm_sec == 0;
    const std::string pattern = midnight ? shortDate_ : shortDate_ + " " + longTime_;

    char text[128];
    std::size_t length = strftime_l(text, sizeof text, pattern.c_str(), &parts, locale_->handle);
    return std::string(text, length);
}

std::optional<RegionalFormat::TimePoint> RegionalFormat::parse(std::string_view text) const {
    const std::string input(text);
    for (const std::string& pattern : {shortDate_ + " " + longTime_, shortDate_}) {
        std::tm parts{};
        const char* end = strptime_l(input.c_str(), pattern.c_str(), &parts, locale_->handle);
        if (end != nullptr && *end == '\0') {
            return std::chrono::system_clock::from_time_t(timegm(&parts));
        }
    }
    return std::nullopt;
}

}  // namespace kestrel
