#pragma once

#include "base/LogChoices.h"

#include "platform/AppendFile.h"

#include <QDateTime>
#include <QString>

#include <functional>

class ChatSink;

// The chat log: while logging is on, each chosen chat event is appended as one plain text line, with its
// time stamp (the chat view's format), to <folder>/<server>/<channel>/<YYYY-MM-DD>.log. The server and
// channel names are made safe as file names first (safePart). Lines that belong to no channel (the server's
// welcome, before the first real channel) go to the server's own log,
// <folder>/<server>/.server/<YYYY-MM-DD>.log: safePart never starts a name with ".", so no channel's folder
// can be that one. Each line is handed to the system as soon as it is written, whole or not at all; the
// folders made here are the user's alone (0700), and so are the files (0600). Only a regular file is written
// to: a FIFO or a device in a log's place is refused.
//
// A write that fails prints one red line that names the reason ("disk full") and stops the log until the
// program starts again: the chat goes on as if nothing were logged.
class ChatLog {
public:
    // The local time now.
    using LocalNow = std::function<QDateTime()>;

    // `folder` holds the server folders; defaultFolder() in the program. `now` tells the time of the
    // lines recorded without one (the system's clock by default).
    ChatLog(const QString& folder, ChatSink& chat, LocalNow now = {});

    // $XDG_DATA_HOME/kestrel/logs, by default ~/.local/share/kestrel/logs.
    static QString defaultFolder();

    // A name as one safe path part, different names giving different parts. A name is kept as it is but
    // for "%" ("%25"), "/" ("%2F"), "\" ("%5C") and control characters, which are percent-encoded (their
    // UTF-8 bytes; a lone surrogate is "%u" and its four hex digits), and a leading "." ("%2E"), so that no
    // part is ".", ".." or hidden. An empty name is "%". A part longer than 200 bytes of UTF-8 is cut and
    // ends in "%~" and 16 hex digits of a hash of the whole name.
    static QString safePart(const QString& name);

    void setChoices(const LogChoices& choices) { m_choices = choices; }
    // The stamp before each line, in the form of QDateTime::toString ("[hh:mm:ss] " unless set); an
    // empty one gives none.
    void setTimeStampFormat(const QString& format) { m_stampFormat = format; }
    const LogChoices& choices() const { return m_choices; }

    // The folder of the server's own log, beside the channels' folders.
    static QString serverLogFolder() { return QStringLiteral(".server"); }

    // Where the next lines belong: the chat server (its own log until a channel is set), the channel
    // last entered, or the server's own log again.
    void setServer(const QString& server);
    void setChannel(const QString& channel);
    void setServerLog();

    // One event as the chat view shows it, without time stamp or line end. It is written when logging is
    // on and the event is chosen (or a pager word is in it); a line break or other control character in
    // it is written as the chat view shows it (plainLine), so that nothing can start a line of its own.
    // Without `when`, the line has the time it is written at; the clock is read only for a line that is
    // written.
    void record(LogEvent event, const QString& line);
    void record(LogEvent event, const QString& line, const QDateTime& when);

    // The file for lines of `date` in the current server and channel.
    QString filePath(const QDate& date) const;
    // The folder that holds the logs of `channel` on `server`: the one of the channel's name as the
    // server spells it, or else one whose name differs only in case; empty when there is none.
    QString existingChannelFolder(const QString& server, const QString& channel) const;
    // A write failed: nothing more is logged in this run.
    bool isStopped() const { return m_stopped; }

private:
    bool wants(LogEvent event, const QString& line) const;
    void write(const QString& line, const QDateTime& when);
    bool open(const QString& path);
    void stop(const QString& path, const QString& why);

    QString m_folder;
    ChatSink& m_chat;
    LocalNow m_now;
    LogChoices m_choices;
    QString m_stampFormat = QStringLiteral("[hh:mm:ss] ");
    QString m_server;
    QString m_channel;
    bool m_inServerLog = true;
    AppendFile m_file;
    bool m_stopped = false;
};
