#pragma once

#include "base/FloodQuota.h"

#include <QString>

// The [Kestrel] section of the settings file: what keeps the user present beyond what the other
// sections hold.
struct KestrelOptions {
    // "Reconnect": after a connection lost without the user asking, connect again with a back-off.
    bool reconnect = false;
    // "SendPacing": chat lines go through the send queue, which keeps within the server's flood limit.
    bool sendPacing = true;
    // "Notify": a desktop notification for a whisper, or a line naming the user, while the window is
    // not active.
    bool notify = true;
    // "QuotaBytesPerUnit", "QuotaUnits", "QuotaSeconds", "QuotaMaxLine": the chat server's flood limit,
    // which the send queue keeps within.
    FloodQuota quota;
    // "HighlightWords": besides the account name, the words that make a line from someone else a
    // mention of the user; comma-separated, as kept in the file.
    QString highlightWords;
    // "TimeStampFormat": the time stamp before each line of the chat view and the chat log, in the form
    // of QDateTime::toString; an empty one gives no stamp.
    QString timeStampFormat = QStringLiteral("[hh:mm:ss] ");
    // "PasswordStore": "file" keeps the saved password in the settings file's protected form even where
    // a desktop keyring runs; any other text, a missing key too, uses the keyring where one runs.
    bool passwordInFile = false;
    // "Scrollback": the chat view keeps this many lines at most, dropping the oldest; 0 keeps every line.
    static constexpr int DefaultScrollback = 10000;
    static constexpr int LongestScrollback = 10000000;
    int scrollback = DefaultScrollback;
};
