#include "Quaylight/shell/ScanTimeText.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <chrono>

#include <utf8.h>

namespace quaylight {
namespace {

time_t wholeSeconds(WallTime time) {
    return static_cast<time_t>(std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count());
}

// In the process's own locale, which the command line leaves at C.
std::string formatted(const tm& parts, const char* format) {
    char buffer[128];
    std::size_t n = ::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, n);
}

std::string formatted(const tm& parts, const char* format, locale_t locale) {
    char buffer[128];
    std::size_t n = ::strftime_l(buffer, sizeof buffer, format, &parts, locale);
    return std::string(buffer, n);
}

// The time category of one locale, released when done.
class TimeLocale {
public:
    explicit TimeLocale(const std::string& name) : locale_(::newlocale(LC_TIME_MASK, name.c_str(), locale_t{})) {
        if (!locale_) locale_ = ::newlocale(LC_TIME_MASK, "C", locale_t{});
    }
    ~TimeLocale() {
        if (locale_) ::freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    locale_t get() const { return locale_; }
    // Read through the calling thread's locale: a statically linked C library's
    // nl_langinfo_l answers with the C locale's items whatever locale it is given.
    std::string item(nl_item which) const {
        if (!locale_) return {};
        const locale_t previous = ::uselocale(locale_);
        std::string value = ::nl_langinfo(which);
        ::uselocale(previous);
        return value;
    }

private:
    locale_t locale_;
};

}  // namespace

std::string iso8601UTC(WallTime time) {
    time_t seconds = wholeSeconds(time);
    tm parts{};
    if (!::gmtime_r(&seconds, &parts)) return {};
    return formatted(parts, "%Y-%m-%dT%H:%M:%SZ");
}

std::string mediumTimeFormat(std::string_view timeFormat, std::string_view twelveHourFormat) {
    std::string out;
    for (std::size_t i = 0; i < timeFormat.size(); ++i) {
        const char c = timeFormat[i];
        if (c != '%' || i + 1 == timeFormat.size()) {
            out += c;
            continue;
        }
        const char field = timeFormat[++i];
        switch (field) {
            case 'r':  // the locale's 12-hour time, itself a format
                out += mediumTimeFormat(twelveHourFormat.empty() ? "%I:%M:%S %p" : twelveHourFormat, {});
                break;
            case 'Z':
            case 'z':  // the zone, with the space that set it apart
                if (!out.empty() && out.back() == ' ') out.pop_back();
                else if (i + 1 < timeFormat.size() && timeFormat[i + 1] == ' ') ++i;
                break;
            case 'I':
            case 'l':
                out += "%-";
                out += field;
                break;
            default:
                out += '%';
                out += field;
        }
    }
    return out;
}

std::string mediumLocalTime(WallTime time) { return mediumLocalTimeIn("", time); }

std::string mediumLocalTimeIn(const std::string& localeName, WallTime time) {
    time_t seconds = wholeSeconds(time);
    tm parts{};
    if (!::localtime_r(&seconds, &parts)) return {};
    constexpr const char* cTime = "%H:%M:%S";
    const TimeLocale locale(localeName);
    if (!locale.get()) return formatted(parts, cTime);
    std::string text = formatted(parts, mediumTimeFormat(locale.item(T_FMT), locale.item(T_FMT_AMPM)).c_str(), locale.get());
    // The table is UTF-8: a locale of another character set writes its words (an "AM" in its
    // own script) in bytes a terminal would misread, so such a time is written C's way.
    if (text.empty() || !utf8::is_valid(text.begin(), text.end())) text = formatted(parts, cTime);
    return text;
}

}  // namespace quaylight
