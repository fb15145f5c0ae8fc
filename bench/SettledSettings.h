#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// A settings file as Kestrel writes it for a user who has set it up; nothing connects at start-up
// (AutoBnet is off), and the password is protected at the first run's save.
inline constexpr char SettledSettings[] =
    "[Main]\r\nUsername=alice\r\nPassword=secret\r\nServer=127.0.0.1\r\nHome=Diablo II\r\n"
    "[Idle]\r\nUse=True\r\nType=1\r\nMessage=/me is away\r\n"
    "[Other]\r\nLagPlugIcon=\r\nAutoRealm=\r\nAutoBnet=\r\nAutoClear=\r\nTalksMessage=\r\nFontSize=\r\n"
    "AccountManager=\r\n[AutoChar]\r\nAutoChar=\r\nRealm=\r\nCharName=\r\n"
    "[Kestrel]\r\nReconnect=yes\r\nSendPacing=yes\r\nNotify=yes\r\n"
    "[Log]\r\nEnabled=yes\r\nTalk=yes\r\nEmote=yes\r\nWhispers=yes\r\nJoinLeave=no\r\nInfo=no\r\n"
    "Pagers=no\r\nPager1=\r\nPager2=\r\n";

// Makes `home` the settings, data and state folder of the programs this process starts, and puts the
// settings file in its place there. The first run then saves the password protected and the window's
// place, so that the later runs start as a user's second start does.
inline bool settleHome(const QString& home) {
    if (!QDir().mkpath(home + QStringLiteral("/kestrel")))
        return false;
    qputenv("XDG_CONFIG_HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", home.toUtf8());
    qputenv("XDG_STATE_HOME", home.toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.toUtf8()); // private to its owner, as Qt wants it
    QFile settings(home + QStringLiteral("/kestrel/kestrel.ini"));
    return settings.open(QIODevice::WriteOnly) && settings.write(SettledSettings) >= 0 && settings.flush();
}
