#pragma once
// A time of day as the user's locale writes it, with no date: the one way the panel and the
// settings show the clock.

#include <QLocale>
#include <QString>

#include "ProcessCoreKit/support/Time.h"

namespace quaylight {

enum class LocaleTimeStyle {
    shortStyle,   // hours and minutes: "4:32 PM", "16:32"
    mediumStyle,  // with seconds: "4:32:36 PM", "16:32:36"
};

// The Qt time format of `style` in `locale`. Qt offers a short format (which in the C locale
// carries seconds) and a long one (with the time zone, and in some locales spelled out), but
// no medium one: both styles are the short format, seconds taken out or put in after the
// minutes with the locale's own separator.
QString localeTimeFormat(LocaleTimeStyle style, const QLocale& locale);

// `time` in the local time zone, written in `style` of `locale` (QLocale::system() for what
// the user sees).
QString localeTimeText(WallTime time, LocaleTimeStyle style, const QLocale& locale);

}  // namespace quaylight
