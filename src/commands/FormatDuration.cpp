/*
 * Turns a millisecond count into English text. Whole-number division splits it into days, hours,
 * minutes and seconds, and the largest unit that is not zero picks the sentence. The style's
 * smaller units follow even at zero, so 3600000 reads "1 hour, 0 minutes, 0 seconds" in the
 * Seconds style.
 */
#include "commands/FormatDuration.h"

namespace {

QString count(qint64 value, const char* singular, const char* plural) {
    return QString::number(value) + QLatin1String(value == 1 ? singular : plural);
}

} // namespace

QString formatDuration(qint64 milliseconds, DurationStyle style) {
    const qint64 totalSeconds = qMax<qint64>(milliseconds, 0) / 1000;
    // For 93784 seconds: 1 day leaves 7384, 2 hours leave 184, 3 minutes leave 4 seconds.
    const qint64 days = totalSeconds / 86400;
    qint64 rest = totalSeconds - days * 86400;
    const qint64 hours = rest / 3600;
    rest -= hours * 3600;
    const qint64 minutes = rest / 60;
    const qint64 seconds = rest - minutes * 60;

    // Only the leading unit may be singular; the units after it are always plural.
    const QString h = QString::number(hours);
    const QString m = QString::number(minutes);
    const QString s = QString::number(seconds);

    if (style == DurationStyle::Minutes) {
        if (days != 0)
            return count(days, " day, ", " days, ") + h + QLatin1String(" hours and ") + m +
                   QLatin1String(" minutes");
        if (hours != 0)
            return count(hours, " hour and ", " hours and ") + m + QLatin1String(" minutes");
        if (minutes != 0)
            return count(minutes, " minute", " minutes");
        // The away notice asks only from 120000 milliseconds up, so its sentence never meets this
        // empty text.
        return QString();
    }

    if (days != 0)
        return count(days, " day, ", " days, ") + h + QLatin1String(" hours, ") + m +
               QLatin1String(" minutes, ") + s + QLatin1String(" seconds");
    if (hours != 0)
        return count(hours, " hour, ", " hours, ") + m + QLatin1String(" minutes, ") + s +
               QLatin1String(" seconds");
    if (minutes != 0)
        return count(minutes, " minute, ", " minutes, ") + s + QLatin1String(" seconds");
    if (seconds != 0)
        return s + QLatin1String(" seconds");
    return QStringLiteral("birth");
}
