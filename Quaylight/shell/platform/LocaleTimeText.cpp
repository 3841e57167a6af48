#include "Quaylight/shell/platform/LocaleTimeText.h"

#include <QDateTime>

#include <vector>

namespace quaylight {

namespace {

// One piece of a Qt time format: a field (a run of one format letter) or the literal text
// between fields, quotes included as written.
struct FormatPiece {
    QString text;
    QChar field;  // null for literal text
};

bool isFieldLetter(QChar c) {
    return c == u'h' || c == u'H' || c == u'm' || c == u's' || c == u'z' || c == u'a' || c == u'A' ||
           c == u'p' || c == u'P' || c == u't';
}

std::vector<FormatPiece> pieces(const QString& format) {
    std::vector<FormatPiece> out;
    const auto literal = [&](QChar c) {
        if (out.empty() || !out.back().field.isNull()) out.push_back({QString(), QChar()});
        out.back().text += c;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text up to the closing quote ('' inside is a quote).
            qsizetype end = i + 1;
            while (end < format.size() && format[end] != u'\'') ++end;
            while (end + 1 < format.size() && format[end + 1] == u'\'') {
                end += 2;
                while (end < format.size() && format[end] != u'\'') ++end;
            }
            for (qsizetype k = i; k <= end && k < format.size(); ++k) literal(format[k]);
            i = end + 1;
        } else if (isFieldLetter(c)) {
            qsizetype end = i;
            while (end < format.size() && format[end] == c) ++end;
            // "ap"/"AP" is one field.
            if ((c == u'a' || c == u'A') && end < format.size() && (format[end] == u'p' || format[end] == u'P')) ++end;
            out.push_back({format.mid(i, end - i), c.toLower() == u'p' ? QChar(u'a') : c.toLower()});
            i = end;
        } else {
            literal(c);
            ++i;
        }
    }
    return out;
}

QString joined(const std::vector<FormatPiece>& list) {
    QString text;
    for (const auto& piece : list) text += piece.text;
    return text;
}

qsizetype fieldIndex(const std::vector<FormatPiece>& list, QChar field) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].field == field) return static_cast<qsizetype>(i);
    return -1;
}

// Takes out a field with the separator before it: "HH:mm:ss.zzz" less seconds is "HH:mm.zzz".
void removeField(std::vector<FormatPiece>& list, QChar field) {
    const auto at = fieldIndex(list, field);
    if (at < 0) return;
    const bool separatorBefore = at > 0 && list[at - 1].field.isNull();
    list.erase(list.begin() + (separatorBefore ? at - 1 : at), list.begin() + at + 1);
}

}  // namespace

QString localeTimeFormat(LocaleTimeStyle style, const QLocale& locale) {
    auto list = pieces(locale.timeFormat(QLocale::ShortFormat));
    removeField(list, u'z');
    if (style == LocaleTimeStyle::shortStyle) {
        removeField(list, u's');
        return joined(list);
    }
    const auto minutes = fieldIndex(list, u'm');
    if (fieldIndex(list, u's') >= 0 || minutes < 0) return joined(list);
    // Seconds follow the minutes as the minutes follow the hours: "H.mm" becomes "H.mm.ss".
    const QString separator =
        minutes > 0 && list[minutes - 1].field.isNull() && fieldIndex(list, u'h') == minutes - 2
            ? list[minutes - 1].text
            : QStringLiteral(":");
    list.insert(list.begin() + minutes + 1, {{separator, QChar()}, {QStringLiteral("ss"), QChar(u's')}});
    return joined(list);
}

QString localeTimeText(WallTime time, LocaleTimeStyle style, const QLocale& locale) {
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return locale.toString(QDateTime::fromMSecsSinceEpoch(ms).time(), localeTimeFormat(style, locale));
}

}  // namespace quaylight
