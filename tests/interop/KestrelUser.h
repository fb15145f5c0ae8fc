#pragma once

#include "net/TcpSocket.h"
#include "platform/TickSource.h"
#include "support/ClientHarness.h"

// The program's session core as a user runs it against a real server: real sockets and the system's
// clock, with the windows, message boxes and desktop services recorded, and a settings folder of its
// own. The clock is the real one because the server's flood limit counts real seconds: the send queue
// must let lines out at that pace (a clock that never moved would hold every line after the fourth),
// and the logon time limit then only ends a logon the server really left unanswered.
struct KestrelUser : ClientHarness<TcpSocket, SystemTickSource> {
    KestrelUser(const QString& server, const QString& account, const QString& password, const QString& home) {
        client.settings.server = server;
        client.settings.username = account;
        client.settings.password = password;
        client.settings.home = home;
    }
    ~KestrelUser() { client.closeDown(); }

    // The server's last channel for the user is `channel` (as the "Joining" line names it), and the user
    // is listed in it.
    bool standsIn(const QString& channel) {
        const QStringList lines = chat.lines();
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines.at(i).startsWith(QLatin1String("Joining ")))
                return lines.at(i).endsWith(QLatin1Char(' ') + channel) &&
                       client.userList().isListed(client.settings.username);
        }
        return false;
    }
    // The line was shown in the chat view, time stamp left out.
    bool showed(const QString& line) const { return chat.lines().contains(line); }
    // Every line shown, for a failure message.
    QString shown() const { return chat.lines().join(QLatin1Char('\n')); }
};
