#pragma once

#include "base/Settings.h"
#include "settings/ProfileFile.h"

#include <QHash>
#include <QString>

#include <optional>

class ChatSink;
class MessageBox;
class PasswordProtector;

// The settings file: every key of `Settings` in its section, and the one place where the file's texts
// become typed values and back. A save writes the whole file once, so it is saved whole or not at all.
// The password is only ever written in its protected form.
//
// The texts of the typed keys, as read and as written:
// - The yes/no keys (LagPlugIcon, AutoRealm, AutoBnet, AutoClear, TalksMessage, AccountManager,
//   AutoChar): on only when the text is exactly "yes"; any other text, a missing key too, is off.
//   Written "yes" or "no".
// - Idle/Use: "True" or "False" in any case, or a number, which is on when it is not zero; any other
//   text, a missing key too, is off. Written "True" or "False".
// - Idle/Type: exactly "custom", "time" or "away"; any other text, a missing key too, is
//   IdleType::Other (the idle message is then "/users"). Other is written as the text it was read from,
//   so that the file keeps its meaning and the text its writer chose; an Other that was never read is
//   written as the empty text of a new file.
// - Other/FontSize: a number of points from 4 to 72; any other text, a missing key too, is no size
//   chosen. Written as the shortest text of the number, or empty for no size chosen.
// A text key is taken as it is, cut to 127 characters; while the program leaves it cut, its whole text
// goes back.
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

    // Reads every key, in table order, into `settings`. A file that cannot be read (not a regular file,
    // too large) reads as missing, with a red line in the chat; a protected password that cannot be
    // opened gives the empty password and a red line.
    void loadSettings(Settings& settings);

    // What a save did: true when everything was saved; otherwise the one fault and the sentence that
    // tells it.
    struct SaveResult {
        enum Fault {
            None,
            // Every other key was written; the file keeps the password it had.
            PasswordNotSaved,
            // Nothing was written: the file is as it was.
            NotSaved,
        };
        Fault fault = None;
        // Without a line end; empty for None.
        QString text;
        explicit operator bool() const { return fault == None; }
    };
    // Whether saveSettings tells a fault itself, as one red line in the chat, or leaves it to the caller
    // (a window that shows it in a box of its own).
    enum class Telling { InChat, ToCaller };
    // Writes every key, in table order, in one write of the file. A text that was read cut, or an idle
    // type read as Other, goes back as the file had it while the setting still holds what it gave. A
    // password that cannot be protected is left out, and the other keys are still written.
    SaveResult saveSettings(const Settings& settings, Telling telling = Telling::InChat);
    // Tells the result's fault, when there is one, as a red line in the chat.
    void tellInChat(const SaveResult& result);
    // The saved password could not be opened at the last load, and no other has been saved since.
    bool passwordUnreadable() const { return m_passwordUnreadable; }

private:
    // The text of the setting a key gave, and the key's whole text as the file had it.
    struct ReadText {
        QString held;
        QString whole;
    };

    // Writes the keys in one write of the file, making its folder when missing; an error raised
    // meanwhile is shown in a message box. `error` is why it failed.
    bool writeEntries(const QList<ProfileFile::Entry>& entries, QString* error = nullptr);
    // The password key, at `index` in the key table.
    QString loadPassword(const ProfileFile::Snapshot& file, int index);
    std::optional<QString> passwordToStore(const QString& password);
    // Reads a key cut to the read buffer.
    static QString readCut(const ProfileFile::Snapshot& file, const QString& section, const QString& key);
    // Remembers the key's whole text when the setting's text, `held`, is not that text.
    void remember(const ProfileFile::Snapshot& file, int index, const QString& held);
    // `text`, or the whole text read for the key while `text` is still what it gave.
    QString toWrite(int index, const QString& text) const;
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
    // By index in the key table: the keys whose text goes back as the file had it.
    QHash<int, ReadText> m_readTexts;
};

// The one yes/no rule of the settings file, also for the sections of OptionsFile: on only for exactly
// "yes"; written as "yes" or "no".
bool isYesText(const QString& text);
QString yesNoText(bool on);
