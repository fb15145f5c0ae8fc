#pragma once

#include "base/Settings.h"
#include "settings/ProfileFile.h"

#include <QHash>
#include <QString>

#include <optional>

class ChatSink;
class MessageBox;
class PasswordProtector;

// The settings file: every key of `Settings` in its section. A save writes the whole file once, so it
// is saved whole or not at all. The password is only ever written in its protected form.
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
    // Writes every key, in table order, in one write of the file. A value that was read longer than
    // it is held, and is still held as read, goes back whole. A failed write, or a password that could
    // not be protected, is told once per save as a red line in the chat. False when the file could not
    // be written (it is then left as it was) or the password was left out.
    bool saveSettings(const Settings& settings);
    // The saved password could not be opened at the last load, and no other has been saved since.
    bool passwordUnreadable() const { return m_passwordUnreadable; }

private:
    // A value held cut, and the whole of it as the file had it.
    struct LongValue {
        QString cut;
        QString whole;
    };

    // Writes the keys in one write of the file, making its folder when missing; an error raised
    // meanwhile is shown in a message box.
    bool writeEntries(const QList<ProfileFile::Entry>& entries);
    // The password key, at `index` in the key table.
    QString loadPassword(const ProfileFile::Snapshot& file, int index);
    std::optional<QString> passwordToStore(const QString& password);
    // Reads a key cut to the read buffer, remembering the whole value when it was longer.
    QString readRemembered(const ProfileFile::Snapshot& file, int index, const QString& section,
                           const QString& key);
    // `value`, or the whole value read for the key while `value` is still its cut.
    QString toWrite(int index, const QString& value) const;
    // One grey line when the protector had to make its key private.
    void tellKeyMadePrivate();

    ProfileFile m_profile;
    PasswordProtector& m_protector;
    MessageBox& m_messageBox;
    ChatSink& m_chat;
    // The protected password as last read or written, and the password it stands for ("" when it could
    // not be opened); while the password is unchanged the same text is written back.
    QString m_storedPassword;
    QString m_storedClear;
    bool m_passwordUnreadable = false;
    // By index in the key table.
    QHash<int, LongValue> m_longValues;
};

// The font size of the chat view before any is set, and for a "FontSize" that is not a sane size.
inline constexpr double StartFontSizePoints = 8.25;

// "Idle"/"Use": "True" and "False" in any case; a number is true when it is not zero. Anything else
// (the empty value of a new file among them) is false: the idle timer stays off.
bool idleUseIsOn(const QString& value);
// "Other"/"FontSize" in points: a number from 4 to 72; anything else gives StartFontSizePoints.
double fontSizePoints(const QString& value);
