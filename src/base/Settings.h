#pragma once

#include <QString>

#include <optional>

// What the idle message says.
enum class IdleType {
    Custom, // the idle message as the user wrote it
    Time,   // how long the program, the connection and the system have run
    Away,   // "/away" with the system's uptime and the program's version
    Other,  // "/users": what a new settings file gives, and any idle type the program does not name
};

// The chat view's font size in points while none has been chosen.
inline constexpr double StartFontSizePoints = 8.25;

// The settings as the program uses them, one field per key of the settings file. The settings file
// (SettingsFile) turns the file's texts into these values and back; nothing else reads those texts.
struct Settings {
    // [Main]
    QString username;
    QString password;
    QString server;
    QString home;
    // [Idle]
    bool idleUse = false; // the idle timer runs
    IdleType idleType = IdleType::Other;
    QString idleMessage;
    bool awayNotice = true; // the away notice after two minutes without typing ("Away=no" turns it off)
    // [Other]
    bool lagPlugIcon = false;  // pings go unanswered: the server shows the user as lagging
    bool autoRealm = false;    // the realm window opens once the chat is entered
    bool autoBnet = false;     // connect at start
    bool autoClear = false;    // the chat view is cleared when it grows too long
    bool talksMessage = false; // the idle message after every thirtieth line of talk
    // The chat view's font size in points, chosen with the Font Size menu; none until one is chosen
    // (the view then has StartFontSizePoints).
    std::optional<double> fontSize;
    bool accountManager = false; // the account manager opens after the server's first answer
    // [AutoChar]
    bool autoChar = false; // log on to the realm and choose the character `charName` by itself
    QString realm;
    QString charName;
};
