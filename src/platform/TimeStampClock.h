#pragma once

#include <QString>

#include <functional>

// The local time of day for the chat view's time stamps, "[hh:mm:ss] " unless another format is set. Asking
// the C library for the local time makes it look at the time-zone file every time, which a flood of lines
// pays for on every line; this clock reads the offset from UTC only at its first read in each new minute
// (daylight-saving changes and a change of the machine's time zone fall on a minute's start) and adds it to
// the UTC time in between.
class TimeStampClock {
public:
    // Milliseconds since 1970 in UTC.
    using UtcNow = std::function<qint64()>;
    // The offset of the local time from UTC, in seconds east, at a moment given as UtcNow gives it.
    using LocalOffset = std::function<int(qint64 utcMs)>;

    // The system's clock and time zone.
    TimeStampClock();
    TimeStampClock(UtcNow utcNow, LocalOffset localOffset);

    // The stamp of a new clock: "[" + the local time of day as hh:mm:ss + "] ".
    static inline const QString DefaultFormat = QStringLiteral("[hh:mm:ss] ");

    // The local time as the format of QDateTime::toString gives it; an empty format gives no stamp.
    void setFormat(const QString& format);
    const QString& format() const { return m_format; }

    QString timeStamp();

private:
    UtcNow m_utcNow;
    LocalOffset m_localOffset;
    // The offset holds until this moment, the start of the next minute.
    qint64 m_offsetUntilMs = 0;
    bool m_haveOffset = false;
    int m_offsetSeconds = 0;
    QString m_format = DefaultFormat;
    bool m_defaultFormat = true;
    // The format shows parts of a second: no stamp holds for a whole second.
    bool m_finerThanSeconds = false;
    // The last stamp made, for the second it was made in.
    qint64 m_stampSecond = -1;
    QString m_stamp;
};
