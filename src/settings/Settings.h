#pragma once

#include <QString>

// The in-memory copy of the settings file: one text field per key, held as read.
struct Settings {
    // [Main]
    QString Username;
    QString Password;
    QString Server;
    QString Home;
    // [Idle]
    QString IdleUse;
    QString IdleType;
    QString IdleMessage;
    // [Other]
    QString LagPlugIcon;
    QString AutoRealm;
    QString AutoBnet;
    QString AutoClear;
    QString TalksMessage;
    QString FontSize;
    QString AccountManager;
    // [AutoChar]
    QString AutoChar;
    QString Realm;
    QString CharName;
};

// A yes/no setting is on only when it holds exactly "yes".
inline bool isYes(const QString& value) {
    return value == QLatin1String("yes");
}
