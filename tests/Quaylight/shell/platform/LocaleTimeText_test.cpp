// A time of day in a locale's short and medium styles, over locales whose formats differ in
// order, separator, quoted text and whether the short style carries seconds.

#include <QDateTime>
#include <gtest/gtest.h>

#include "Quaylight/shell/platform/LocaleTimeText.h"

namespace quaylight {
namespace {

WallTime localWallTime(int hour, int minute, int second) {
    const QDateTime local(QDate(2026, 3, 10), QTime(hour, minute, second, 250));
    return WallTime(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

TEST(LocaleTimeText, ShortAndMediumStylesOfEachLocale) {
    struct Case {
        const char* locale;
        const char* shortFormat;
        const char* mediumFormat;
        const char* shortText;
        const char* mediumText;
    };
    const Case cases[] = {
        {"en_US", "h:mm AP", "h:mm:ss AP", "4:32 PM", "4:32:36 PM"},
        {"de_DE", "HH:mm", "HH:mm:ss", "16:32", "16:32:36"},
        // The C locale's short format carries seconds: the short style drops them.
        {"C", "HH:mm", "HH:mm:ss", "16:32", "16:32:36"},
        // Seconds take the separator the minutes have.
        {"fi_FI", "H.mm", "H.mm.ss", "16.32", "16.32.36"},
        // The day period first; quoted text kept where it stands.
        {"ko_KR", "AP h:mm", "AP h:mm:ss", "오후 4:32", "오후 4:32:36"},
        {"bg_BG", "H:mm 'ч'.", "H:mm:ss 'ч'.", "16:32 ч.", "16:32:36 ч."},
    };
    const auto at = localWallTime(16, 32, 36);
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(localeTimeFormat(LocaleTimeStyle::shortStyle, locale), QString::fromUtf8(c.shortFormat)) << c.locale;
        EXPECT_EQ(localeTimeFormat(LocaleTimeStyle::mediumStyle, locale), QString::fromUtf8(c.mediumFormat)) << c.locale;
        EXPECT_EQ(localeTimeText(at, LocaleTimeStyle::shortStyle, locale), QString::fromUtf8(c.shortText)) << c.locale;
        EXPECT_EQ(localeTimeText(at, LocaleTimeStyle::mediumStyle, locale), QString::fromUtf8(c.mediumText)) << c.locale;
    }
}

TEST(LocaleTimeText, MorningAndMidnight) {
    const QLocale us(QStringLiteral("en_US"));
    const QLocale de(QStringLiteral("de_DE"));
    EXPECT_EQ(localeTimeText(localWallTime(9, 5, 7), LocaleTimeStyle::mediumStyle, us), QStringLiteral("9:05:07 AM"));
    EXPECT_EQ(localeTimeText(localWallTime(9, 5, 7), LocaleTimeStyle::mediumStyle, de), QStringLiteral("09:05:07"));
    EXPECT_EQ(localeTimeText(localWallTime(0, 0, 59), LocaleTimeStyle::shortStyle, us), QStringLiteral("12:00 AM"));
    EXPECT_EQ(localeTimeText(localWallTime(0, 0, 59), LocaleTimeStyle::shortStyle, de), QStringLiteral("00:00"));
}

}  // namespace
}  // namespace quaylight
