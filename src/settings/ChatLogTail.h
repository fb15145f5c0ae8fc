#pragma once

#include <QString>
#include <QStringList>

class ChatSink;

// The last lines of a channel's chat logs, for the chat view to show again at start. The logs of a
// channel are its folder's files named <YYYY-MM-DD>.log, one a day; the lines are taken from the end of
// the newest file, then from the days before, until there are enough. Only the end of each file is
// read (at most MaxBytesPerFile), only regular files, and at most MaxFiles days back, so neither a
// huge log nor a FIFO in a log's place can hold the start up. A line is what lies between two line
// ends: the piece before the first line end of a file's read part is left out when the part does not
// begin at the file's start (it is a line's end only), empty and blank lines are left out, and a last
// line that has no line end (a write cut short) is kept as it is. Bytes that are not UTF-8 are read as
// Windows-1252, as text from a server is, and every line is made fit to stand on one line of the view
// (plainLine), since it holds text that came from a server.
class ChatLogTail {
public:
    static constexpr qint64 MaxBytesPerFile = 256 * 1024;
    static constexpr int MaxFiles = 31;

    // The last `count` lines of the logs in `folder`, oldest first; none when the folder is empty or
    // missing.
    static QStringList lastLines(const QString& folder, int count);

    // The rule below the lines shown again, before anything new.
    static QString earlierRule();
    // Prints `lines` greyed, each as it was kept (its own time stamp in it), then the rule; nothing
    // when there are none.
    static void show(ChatSink& chat, const QStringList& lines);
};
