#pragma once

#include <QString>

// Values of the main window that several parts read and write, living for the whole run.
// Times are tick counts in milliseconds (see TickSource).
struct SharedValues {
    qint64 AppStartTime = 0;
    qint64 ConnectedSince = 0;
    qint64 LastActivityTime = 0;
    QString LastWhisperFrom;
    QString LastWhisperTo;
    quint16 JoinLeaveNotices = 1;
};
