#pragma once

#include "settings/ProfileFile.h"
#include "settings/Settings.h"

#include <QString>

#include <optional>

class ChatSink;
class MessageBox;
class PasswordProtector;

// The settings file: every key of `Settings` in its section, read and written one key at a time.
// The password is only ever written in its protected form.
class SettingsFile {
public:
    SettingsFile(const QString& path, PasswordProtector& protector, MessageBox& messageBox, ChatSink& chat);

    // kestrel.ini in the config folder.
    static QString defaultPath();
    const QString& path() const { return m_profile.path(); }

    // The key's value, the empty text when it is missing, cut to 127 characters.
    QString readSetting(const QString& section, const QString& key) const;
    // Writes one key, making the file's folder when it is missing. False when it could not be written;
    // an error raised meanwhile is shown in a message box.
    bool writeSetting(const QString& section, const QString& key, const QString& value);

    // Reads every key, in table order, into `settings`. A protected password that cannot be opened
    // gives the empty password and a red line in the chat.
    void loadSettings(Settings& settings);
    // Writes every key, in table order. A failed write, or a password that could not be protected, is
    // told once per save as a red line in the chat; the result is then false (the other keys are still
    // written).
    bool saveSettings(const Settings& settings);

private:
    QString loadPassword();
    std::optional<QString> passwordToStore(const QString& password);

    ProfileFile m_profile;
    PasswordProtector& m_protector;
    MessageBox& m_messageBox;
    ChatSink& m_chat;
    // The protected password as last read or written, and the password it stands for ("" when it could
    // not be opened); while the password is unchanged the same text is written back.
    QString m_storedPassword;
    QString m_storedClear;
};

// The font size of the chat view before any is set, and for a "FontSize" that is not a sane size.
inline constexpr double StartFontSizePoints = 8.25;

// "Idle"/"Use": "True" and "False" in any case; a number is true when it is not zero. Anything else
// (the empty value of a new file among them) is false: the idle timer stays off.
bool idleUseIsOn(const QString& value);
// "Other"/"FontSize" in points: a number from 4 to 72; anything else gives StartFontSizePoints.
double fontSizePoints(const QString& value);
