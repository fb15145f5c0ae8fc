#pragma once

#include <QString>

// Values of the main window that several parts read and write, living for the whole run.
// Times are tick counts in milliseconds (see TickSource).
struct SharedValues {
    qint64 appStartTime = 0;
    qint64 connectedSince = 0;
    qint64 lastActivityTime = 0;
    QString lastWhisperFrom;
    QString lastWhisperTo;
    // Whether joins and leaves are shown ("/jln on" or "/jln off").
    bool joinLeaveNotices = true;
};
