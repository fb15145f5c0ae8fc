#pragma once

#include <QString>

enum class DurationStyle {
    // "2 minutes", "1 hour and 5 minutes", "3 days, 4 hours and 5 minutes"; empty under a minute.
    Minutes,
    // "birth", "7 seconds", "1 minute, 7 seconds", ... "2 days, 0 hours, 1 minutes, 7 seconds".
    Seconds
};

// A duration in milliseconds as text; the milliseconds below a second are dropped and a negative
// duration counts as none.
QString formatDuration(qint64 milliseconds, DurationStyle style);
