/*
 * Builds each stamp from two caches: the UTC offset, good for one minute, and the text, good for
 * one second unless the format shows parts of it. A new offset or a new format drops the text. The
 * default format is put together by arithmetic, while others go through QDateTime.
 */
#include "platform/TimeStampClock.h"

#include <QDateTime>
#include <QTimeZone>

#include <utility>

namespace {

constexpr qint64 MinuteMs = 60 * 1000;
constexpr qint64 DaySeconds = 24 * 60 * 60;

// Floor division, right for moments before 1970 too.
qint64 floorDiv(qint64 value, qint64 by) {
    // C++ division truncates towards zero: -1 / 1000 gives 0, and the negative remainder takes it
    // down to -1.
    return value / by - (value % by < 0 ? 1 : 0);
}

} // namespace

TimeStampClock::TimeStampClock()
    : TimeStampClock([] { return QDateTime::currentMSecsSinceEpoch(); },
                     [](qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc(); }) {}

TimeStampClock::TimeStampClock(UtcNow utcNow, LocalOffset localOffset)
    : m_utcNow(std::move(utcNow))
    , m_localOffset(std::move(localOffset)) {}

void TimeStampClock::setFormat(const QString& format) {
    m_format = format;
    m_defaultFormat = format == DefaultFormat;
    m_finerThanSeconds = format.contains(QLatin1Char('z'));
    m_stampSecond = -1;
}

QString TimeStampClock::timeStamp() {
    const qint64 now = m_utcNow();
    // The lower bound catches a clock set back: with the limit at 120000, a now of 59999 asks
    // again.
    if (!m_haveOffset || now >= m_offsetUntilMs || now < m_offsetUntilMs - MinuteMs) {
        m_offsetSeconds = m_localOffset(now);
        m_offsetUntilMs = (floorDiv(now, MinuteMs) + 1) * MinuteMs;
        m_haveOffset = true;
        m_stampSecond = -1;
    }
    if (m_format.isEmpty())
        return QString();
    const qint64 second = floorDiv(now, 1000) + m_offsetSeconds;
    if (!m_defaultFormat && (second != m_stampSecond || m_finerThanSeconds)) {
        m_stampSecond = second;
        m_stamp = QDateTime::fromMSecsSinceEpoch(now, QTimeZone(m_offsetSeconds)).toString(m_format);
    } else if (second != m_stampSecond) {
        m_stampSecond = second;
        // The second of the local day, 0 to 86399: a second of -2 gives 86398, stamped 23:59:58.
        const qint64 ofDay = second - floorDiv(second, DaySeconds) * DaySeconds;
        const auto two = [](qint64 value) {
            return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        };
        m_stamp = QLatin1Char('[') + two(ofDay / 3600) + QLatin1Char(':') + two(ofDay / 60 % 60) +
                  QLatin1Char(':') + two(ofDay % 60) + QLatin1String("] ");
    }
    return m_stamp;
}
