#pragma once

#include "base/Settings.h"
#include "settings/ProfileFile.h"

#include "settings/PasswordStore.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ChatSink;
class MessageBox;
class PasswordProtector;

// The settings file: every key of `Settings` in its section, and the one place where the file's texts
// become typed values and back. A save writes the whole file once, so it is saved whole or not at all.
// The password is only ever written in its protected form, or, with a keyring in use, kept in the
// keyring under the account and server while the file holds only a marker that says so. The keyring is
// read and written without blocking: its read ends in the settled callback, and a save writes the
// marker only once the keyring has the password, so that the file keeps the password it had until
// then. An older file's protected or clear password moves into the keyring as soon as it is loaded with
// a keyring in use.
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

    // Where the password is kept, as the program chose it; said once in grey, the first time a password
    // is loaded or saved. Unset (the default) is the file form, said nowhere.
    enum class PasswordForm { Unset, Keyring, FileForced, FileNoKeyring };
    // `store` is the keyring for PasswordForm::Keyring, null for the others. Chosen before the load.
    void usePasswordStore(PasswordStore* store, PasswordForm form);
    // The saved password is being read from the keyring.
    bool passwordPending() const { return m_readRequest != 0; }
    // Called once a pending read ends: with the password read, or with none (a red line told why, or
    // a password saved meanwhile took its place).
    void setPasswordSettled(std::function<void(const std::optional<QString>& password)> settled) {
        m_passwordSettled = std::move(settled);
    }
    // A password saved is on its way to the keyring.
    bool passwordWriting() const { return m_writeRequest != 0; }
    // Reads the saved password from the keyring again after a read that failed; true when one started.
    bool readPasswordAgain();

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
    QString keyringPasswordToStore(const QString& password, const QString& key, bool* toKeyring);
    // Reads a key cut to the read buffer.
    static QString readCut(const ProfileFile::Snapshot& file, const QString& section, const QString& key);
    // Remembers the key's whole text when the setting's text, `held`, is not that text.
    void remember(const ProfileFile::Snapshot& file, int index, const QString& held);
    // `text`, or the whole text read for the key while `text` is still what it gave.
    QString toWrite(int index, const QString& text) const;
    // One grey line when the protector had to make its key private.
    void tellKeyMadePrivate();
    // The grey line of the password's form, once.
    void tellPasswordForm();
    void startKeyringRead();
    void startKeyringWrite(const QString& key, const QString& password);
    void onKeyringRead(quint64 request, const PasswordStore::Result& result);
    void onKeyringWritten(quint64 request, const PasswordStore::Result& result);
    // Ends a pending read, which a saved password took the place of.
    void dropKeyringRead();

    ProfileFile m_profile;
    PasswordProtector& m_protector;
    MessageBox& m_messageBox;
    ChatSink& m_chat;
    // The protected password as last read or written, and the password it stands for ("" when it could
    // not be opened); while the password is unchanged the same text is written back.
    QString m_storedPassword;
    QString m_storedClear;
    bool m_passwordUnreadable = false;
    // The password key's whole text as the file held it at the last load or write.
    QString m_fileHad;

    PasswordStore* m_store = nullptr;
    PasswordForm m_form = PasswordForm::Unset;
    bool m_formTold = false;
    // The keyring's key the marker stands for.
    QString m_storeKey;
    // The pending read (0 for none), and whether the last one failed.
    quint64 m_readRequest = 0;
    bool m_readFailed = false;
    // The pending write (0 for none), of this password under this key.
    quint64 m_writeRequest = 0;
    QString m_writeKey;
    QString m_writePassword;
    std::function<void(const std::optional<QString>&)> m_passwordSettled;
    // Ends the store's connections with this file.
    QObject m_receiver;
    // By index in the key table: the keys whose text goes back as the file had it.
    QHash<int, ReadText> m_readTexts;
};

// The one yes/no rule of the settings file, also for the sections of OptionsFile: on only for exactly
// "yes"; written as "yes" or "no".
bool isYesText(const QString& text);
QString yesNoText(bool on);
