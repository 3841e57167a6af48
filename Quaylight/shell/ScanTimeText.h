#pragma once

#include <string>
#include <string_view>

#include "ProcessCoreKit/support/Time.h"

namespace quaylight {

// Internet date-time in UTC, whole seconds: "2026-12-10T13:01:10Z".
std::string iso8601UTC(WallTime time);

// The time of day in the user's time zone, written the way the user's locale writes a time
// with seconds and without its zone: "3:04:05 PM" in en_US, "15:04:05" in de_DE and in C.
// The locale is the environment's (LC_ALL, then LC_TIME, then LANG); one that is not
// installed writes the C locale's way.
std::string mediumLocalTime(WallTime time);
// The same in the locale named `localeName` ("" for the environment's).
std::string mediumLocalTimeIn(const std::string& localeName, WallTime time);

// The strftime format of that medium time, from a locale's time format and its 12-hour time
// format: the zone left out, and a 12-hour clock's hour not padded ("%r" in en_US becomes
// "%-I:%M:%S %p"), as the panel writes its times.
std::string mediumTimeFormat(std::string_view timeFormat, std::string_view twelveHourFormat);

}  // namespace quaylight
