#pragma once

#include <QString>

// The in-memory copy of the settings file: one text field per key, held as read.
struct Settings {
    // [Main]
    QString username;
    QString password;
    QString server;
    QString home;
    // [Idle]
    QString idleUse;
    QString idleType;
    QString idleMessage;
    // [Other]
    QString lagPlugIcon;
    QString autoRealm;
    QString autoBnet;
    QString autoClear;
    QString talksMessage;
    QString fontSize;
    QString accountManager;
    // [AutoChar]
    QString autoChar;
    QString realm;
    QString charName;
};

// A yes/no setting is on only when it holds exactly "yes".
inline bool isYes(const QString& value) {
    return value == QLatin1String("yes");
}
