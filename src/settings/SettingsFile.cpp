#include "settings/SettingsFile.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "platform/MessageBox.h"
#include "settings/ConfigFolder.h"
#include "settings/PasswordProtector.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

namespace {

const QLatin1String Yes("yes");
const QLatin1String No("no");

constexpr double MinFontSizePoints = 4;
constexpr double MaxFontSizePoints = 72;

// One key of the file: its place, how its text becomes the setting and back, and whether the text read
// goes back as it was while the setting still holds what it gave.
struct Key {
    QLatin1String section;
    QLatin1String key;
    void (*load)(Settings& settings, const QString& text);
    QString (*save)(const Settings& settings);
    bool keepsReadText;
};

template <QString Settings::*field> void loadText(Settings& settings, const QString& text) {
    settings.*field = text;
}
template <QString Settings::*field> QString saveText(const Settings& settings) {
    return settings.*field;
}
template <QString Settings::*field> Key textKey(const char* section, const char* key) {
    return {QLatin1String(section), QLatin1String(key), loadText<field>, saveText<field>, true};
}

template <bool Settings::*field> void loadYesNo(Settings& settings, const QString& text) {
    settings.*field = isYesText(text);
}
template <bool Settings::*field> QString saveYesNo(const Settings& settings) {
    return yesNoText(settings.*field);
}
template <bool Settings::*field> Key yesNoKey(const char* section, const char* key) {
    return {QLatin1String(section), QLatin1String(key), loadYesNo<field>, saveYesNo<field>, false};
}

void loadIdleUse(Settings& settings, const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        settings.idleUse = true;
    } else if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        settings.idleUse = false;
    } else {
        bool isNumber = false;
        const double number = trimmed.toDouble(&isNumber);
        settings.idleUse = isNumber && std::isfinite(number) && number != 0;
    }
}
QString saveIdleUse(const Settings& settings) {
    return settings.idleUse ? QStringLiteral("True") : QStringLiteral("False");
}

const std::pair<IdleType, QLatin1String> IdleTypeNames[] = {
    {IdleType::Custom, QLatin1String("custom")},
    {IdleType::Time, QLatin1String("time")},
    {IdleType::Away, QLatin1String("away")},
};
void loadIdleType(Settings& settings, const QString& text) {
    settings.idleType = IdleType::Other;
    for (const auto& [type, name] : IdleTypeNames) {
        if (text == name)
            settings.idleType = type;
    }
}
QString saveIdleType(const Settings& settings) {
    for (const auto& [type, name] : IdleTypeNames) {
        if (settings.idleType == type)
            return name;
    }
    // Other: the empty text of a new file, unless the file had another (kept as read).
    return QString();
}

void loadFontSize(Settings& settings, const QString& text) {
    bool isNumber = false;
    const double points = text.trimmed().toDouble(&isNumber);
    if (isNumber && std::isfinite(points) && points >= MinFontSizePoints && points <= MaxFontSizePoints)
        settings.fontSize = points;
    else
        settings.fontSize.reset();
}
QString saveFontSize(const Settings& settings) {
    return settings.fontSize ? QString::number(*settings.fontSize, 'g', QLocale::FloatingPointShortest)
                             : QString();
}

// Every key, in the order in which they are read and written.
const Key Keys[] = {
    textKey<&Settings::username>("Main", "Username"),
    textKey<&Settings::password>("Main", "Password"),
    textKey<&Settings::server>("Main", "Server"),
    textKey<&Settings::home>("Main", "Home"),
    {QLatin1String("Idle"), QLatin1String("Use"), loadIdleUse, saveIdleUse, false},
    {QLatin1String("Idle"), QLatin1String("Type"), loadIdleType, saveIdleType, true},
    textKey<&Settings::idleMessage>("Idle", "Message"),
    yesNoKey<&Settings::lagPlugIcon>("Other", "LagPlugIcon"),
    yesNoKey<&Settings::autoRealm>("Other", "AutoRealm"),
    yesNoKey<&Settings::autoBnet>("Other", "AutoBnet"),
    yesNoKey<&Settings::autoClear>("Other", "AutoClear"),
    yesNoKey<&Settings::talksMessage>("Other", "TalksMessage"),
    {QLatin1String("Other"), QLatin1String("FontSize"), loadFontSize, saveFontSize, false},
    yesNoKey<&Settings::accountManager>("Other", "AccountManager"),
    yesNoKey<&Settings::autoChar>("AutoChar", "AutoChar"),
    textKey<&Settings::realm>("AutoChar", "Realm"),
    textKey<&Settings::charName>("AutoChar", "CharName"),
};

const QLatin1String MainSection("Main");
const QLatin1String PasswordKey("Password");

bool isPassword(const Key& key) {
    return key.section == MainSection && key.key == PasswordKey;
}

// The password key's text while the password is in the keyring.
const QString KeyringMarker = QStringLiteral("keyring:");

// The keyring's key for the account's password on the server.
QString keyringKey(const Settings& settings) {
    return settings.username + QLatin1Char('@') + settings.server;
}

QString keyringReadFault(const PasswordStore::Result& result) {
    switch (result.fault) {
    case PasswordStore::Fault::NotFound:
        return QStringLiteral(
            "The saved password is not in the desktop's keyring and must be entered again.");
    case PasswordStore::Fault::Refused:
        return QStringLiteral("The desktop's keyring refused the saved password (it is locked and was not "
                              "unlocked, or access was denied): unlock it and connect again, or enter the "
                              "password in the settings.");
    case PasswordStore::Fault::NoService:
        return QStringLiteral("No desktop keyring answered for the saved password (") + result.why +
               QStringLiteral("); it must be entered again.");
    case PasswordStore::Fault::None:
    case PasswordStore::Fault::Other:
        break;
    }
    return QStringLiteral("The desktop's keyring could not give the saved password (") + result.why +
           QStringLiteral("); it must be entered again.");
}

// Every other value is read into a buffer of 128 characters. The protected password is longer than
// the password itself and is read whole, since a cut one could not be opened.
constexpr int ReadBufferSize = 128;
constexpr int ProtectedPasswordBufferSize = 8192;

} // namespace

SettingsFile::SettingsFile(const QString& path, PasswordProtector& protector, MessageBox& messageBox,
                           ChatSink& chat)
    : m_profile(path)
    , m_protector(protector)
    , m_messageBox(messageBox)
    , m_chat(chat) {}

QString SettingsFile::defaultPath() {
    return ConfigFolder::filePath(QStringLiteral("kestrel.ini"));
}

QString SettingsFile::readSetting(const QString& section, const QString& key) const {
    return m_profile.read(section, key, QString(), ReadBufferSize);
}

bool SettingsFile::writeSetting(const QString& section, const QString& key, const QString& value) {
    return writeEntries({{section, key, value}});
}

bool SettingsFile::writeEntries(const QList<ProfileFile::Entry>& entries, QString* error) {
    try {
        if (!ConfigFolder::ensureFolder(QFileInfo(m_profile.path()).absolutePath())) {
            if (error != nullptr)
                *error = QStringLiteral("its folder cannot be made");
            return false;
        }
        const bool written = m_profile.write(entries);
        if (!written && error != nullptr)
            *error = m_profile.lastError();
        return written;
    } catch (const std::exception& error) {
        m_messageBox.inform(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        m_messageBox.inform(QStringLiteral("Unknown error"));
    }
    return false;
}

QString SettingsFile::readCut(const ProfileFile::Snapshot& file, const QString& section, const QString& key) {
    return file.read(section, key, QString(), ReadBufferSize);
}

void SettingsFile::remember(const ProfileFile::Snapshot& file, int index, const QString& held) {
    const Key& key = Keys[index];
    const QString whole = file.read(key.section, key.key, QString(), INT_MAX);
    if (whole != held)
        m_readTexts.insert(index, {held, whole});
}

QString SettingsFile::toWrite(int index, const QString& text) const {
    const auto found = m_readTexts.constFind(index);
    return found != m_readTexts.cend() && found->held == text ? found->whole : text;
}

void SettingsFile::loadSettings(Settings& settings) {
    m_readTexts.clear();
    const ProfileFile::Snapshot file = m_profile.snapshot();
    if (!file.problem().isEmpty()) {
        m_chat.addChatText(QStringLiteral("The settings could not be read from ") +
                               QDir::toNativeSeparators(m_profile.path()) + QStringLiteral(" (") +
                               file.problem() + QStringLiteral(").") + LineEnd,
                           Colour::Red);
    }
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        const Key& key = Keys[i];
        if (isPassword(key)) {
            settings.password = loadPassword(file, i);
            continue;
        }
        key.load(settings, readCut(file, key.section, key.key));
        if (key.keepsReadText)
            remember(file, i, key.save(settings));
    }
    // [Idle] Away=no turns the away notice off; it is set by hand only, so a save leaves it as it is.
    settings.awayNotice = readCut(file, QLatin1String("Idle"), QLatin1String("Away"))
                              .trimmed()
                              .compare(No, Qt::CaseInsensitive) != 0;
    // Read once the account and the server, its key, are known.
    if (m_storedPassword == KeyringMarker) {
        m_storeKey = keyringKey(settings);
        startKeyringRead();
    }
    // A password the file holds itself moves into the keyring now rather than at a later save, which
    // may be the one at the program's end, too late for the keyring's answer.
    const int passwordIndex =
        int(std::find_if(std::begin(Keys), std::end(Keys), isPassword) - std::begin(Keys));
    const QString password = toWrite(passwordIndex, settings.password);
    if (m_store != nullptr && m_storedPassword != KeyringMarker && !password.isEmpty())
        startKeyringWrite(keyringKey(settings), password);
    tellKeyMadePrivate();
}

void SettingsFile::startKeyringWrite(const QString& key, const QString& password) {
    // The same password under the same key is on its way already.
    if (m_writeRequest != 0 && m_writeKey == key && m_writePassword == password)
        return;
    m_writeKey = key;
    m_writePassword = password;
    m_writeRequest = m_store->write(key, password);
}

void SettingsFile::usePasswordStore(PasswordStore* store, PasswordForm form) {
    if (m_store != nullptr)
        m_store->disconnect(&m_receiver);
    m_store = store;
    m_form = form;
    if (store == nullptr)
        return;
    QObject::connect(
        store, &PasswordStore::readFinished, &m_receiver,
        [this](quint64 request, const PasswordStore::Result& result) { onKeyringRead(request, result); });
    QObject::connect(
        store, &PasswordStore::writeFinished, &m_receiver,
        [this](quint64 request, const PasswordStore::Result& result) { onKeyringWritten(request, result); });
}

void SettingsFile::tellPasswordForm() {
    if (m_formTold || m_form == PasswordForm::Unset)
        return;
    m_formTold = true;
    const QString keyFolder = QDir::toNativeSeparators(m_protector.keyFolder());
    QString text;
    switch (m_form) {
    case PasswordForm::Keyring:
        text = QStringLiteral("The saved password is kept in the desktop's keyring.");
        break;
    case PasswordForm::FileForced:
        text =
            QStringLiteral("PasswordStore=file: the saved password is kept in the settings file, protected "
                           "with the key in ") +
            keyFolder + QLatin1Char('.');
        break;
    case PasswordForm::FileNoKeyring:
    case PasswordForm::Unset:
        text = QStringLiteral("No desktop keyring runs, so the saved password is kept in the settings file, "
                              "protected with the key in ") +
               keyFolder + QLatin1Char('.');
        break;
    }
    m_chat.addChatText(text + LineEnd, Colour::Grey);
}

void SettingsFile::startKeyringRead() {
    if (m_store == nullptr) {
        m_passwordUnreadable = true;
        m_chat.addChatText(
            QStringLiteral("The saved password is in the desktop's keyring, which is not in use, "
                           "and must be entered again.") +
                LineEnd,
            Colour::Red);
        return;
    }
    m_readFailed = false;
    m_readRequest = m_store->read(m_storeKey);
}

bool SettingsFile::readPasswordAgain() {
    if (m_store == nullptr || !m_readFailed || m_readRequest != 0 || m_storedPassword != KeyringMarker ||
        !m_storedClear.isEmpty())
        return false;
    m_passwordUnreadable = false;
    startKeyringRead();
    return true;
}

void SettingsFile::onKeyringRead(quint64 request, const PasswordStore::Result& result) {
    if (request != m_readRequest)
        return;
    m_readRequest = 0;
    // An empty password could only be refused by the server: it counts as none.
    if (result.fault == PasswordStore::Fault::None && !result.password.isEmpty()) {
        m_storedClear = result.password;
        if (m_passwordSettled)
            m_passwordSettled(result.password);
        return;
    }
    PasswordStore::Result fault = result;
    if (fault.fault == PasswordStore::Fault::None)
        fault.fault = PasswordStore::Fault::NotFound;
    m_readFailed = true;
    m_passwordUnreadable = true;
    m_chat.addChatText(keyringReadFault(fault) + LineEnd, Colour::Red);
    if (m_passwordSettled)
        m_passwordSettled(std::nullopt);
}

void SettingsFile::dropKeyringRead() {
    if (m_readRequest == 0)
        return;
    m_readRequest = 0;
    if (m_passwordSettled)
        m_passwordSettled(std::nullopt);
}

void SettingsFile::onKeyringWritten(quint64 request, const PasswordStore::Result& result) {
    if (request != m_writeRequest)
        return;
    m_writeRequest = 0;
    if (result.fault != PasswordStore::Fault::None) {
        m_chat.addChatText(QStringLiteral("The password could not be saved in the desktop's keyring (") +
                               result.why +
                               QStringLiteral("); the settings file keeps the password it had.") + LineEnd,
                           Colour::Red);
        return;
    }
    QString error;
    if (!writeEntries({{MainSection, PasswordKey, KeyringMarker}}, &error)) {
        m_chat.addChatText(QStringLiteral("The password was saved in the desktop's keyring, but the settings "
                                          "file could not be changed to say so (") +
                               error + QStringLiteral(").") + LineEnd,
                           Colour::Red);
        return;
    }
    // A password the file held itself, protected or clear, is now only in the keyring.
    const bool moved = !m_fileHad.isEmpty() && m_fileHad != KeyringMarker;
    m_fileHad = KeyringMarker;
    m_storedPassword = KeyringMarker;
    m_storedClear = m_writePassword;
    m_storeKey = m_writeKey;
    m_passwordUnreadable = false;
    if (moved) {
        m_chat.addChatText(
            QStringLiteral("The saved password moved into the desktop's keyring; the settings file no longer "
                           "holds it.") +
                LineEnd,
            Colour::Grey);
    }
}

QString SettingsFile::loadPassword(const ProfileFile::Snapshot& file, int index) {
    m_storedPassword.clear();
    m_storedClear.clear();
    m_passwordUnreadable = false;
    m_readRequest = 0;
    m_readFailed = false;
    const QString stored = file.read(MainSection, PasswordKey, QString(), ProtectedPasswordBufferSize);
    m_fileHad = stored;
    if (!stored.isEmpty())
        tellPasswordForm();
    if (stored == KeyringMarker) {
        m_storedPassword = stored;
        return QString();
    }
    // A clear value (written by hand or by an earlier version) is the password; it is protected at the
    // next save.
    if (!PasswordProtector::isProtected(stored)) {
        const QString cut = readCut(file, MainSection, PasswordKey);
        remember(file, index, cut);
        return cut;
    }
    m_storedPassword = stored;
    if (const std::optional<QString> clear = m_protector.open(stored)) {
        m_storedClear = *clear;
        return *clear;
    }
    m_passwordUnreadable = true;
    m_chat.addChatText(QStringLiteral("The saved password could not be read and must be entered again.") +
                           LineEnd,
                       Colour::Red);
    return QString();
}

void SettingsFile::tellKeyMadePrivate() {
    if (!m_protector.takeMadePrivate())
        return;
    m_chat.addChatText(
        QStringLiteral("The password key in ") + QDir::toNativeSeparators(m_protector.keyFolder()) +
            QStringLiteral(" could be read by other users; it is now private to you.") + LineEnd,
        Colour::Grey);
}

// What the file is to hold for `password`: the protected text (or the keyring's marker) last read or
// written while the password is unchanged (after a failed open that keeps the unreadable value until a
// new password is entered), the empty text for no password, otherwise a fresh protected form. Nothing
// when it cannot be protected.
std::optional<QString> SettingsFile::passwordToStore(const QString& password) {
    const bool kept = PasswordProtector::isProtected(m_storedPassword) || m_storedPassword == KeyringMarker;
    if (kept && password == m_storedClear)
        return m_storedPassword;
    if (password.isEmpty())
        return QString();
    const QString stored = m_protector.protect(password);
    if (stored.isEmpty())
        return std::nullopt;
    return stored;
}

// What the file is to hold for `password` with the keyring in use: the marker while the password and
// its key are unchanged (also while the password is unknown, being read or unreadable, and none has been
// entered), the empty text for no password; otherwise the password goes to the keyring (`toKeyring`)
// and the file keeps what it had meanwhile.
QString SettingsFile::keyringPasswordToStore(const QString& password, const QString& key, bool* toKeyring) {
    *toKeyring = false;
    if (m_storedPassword == KeyringMarker && password == m_storedClear &&
        (key == m_storeKey || password.isEmpty()))
        return KeyringMarker;
    if (password.isEmpty())
        return QString();
    *toKeyring = true;
    return m_fileHad;
}

SettingsFile::SaveResult SettingsFile::saveSettings(const Settings& settings, Telling telling) {
    QList<ProfileFile::Entry> entries;
    bool passwordUnprotected = false;
    QString password;
    std::optional<QString> storedPassword;
    // The password goes to the keyring first; the file keeps what it had until the keyring has it.
    bool toKeyring = false;
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        const Key& key = Keys[i];
        if (!isPassword(key)) {
            entries.append({key.section, key.key, toWrite(i, key.save(settings))});
            continue;
        }
        password = toWrite(i, settings.password);
        if (m_store != nullptr) {
            storedPassword = keyringPasswordToStore(password, keyringKey(settings), &toKeyring);
        } else {
            // A password that cannot be protected is left out; the file keeps the one it has.
            storedPassword = passwordToStore(password);
        }
        if (storedPassword)
            entries.append({key.section, key.key, *storedPassword});
        else
            passwordUnprotected = true;
    }
    if (!password.isEmpty())
        tellPasswordForm();

    QString error;
    const bool written = writeEntries(entries, &error);
    if (written && storedPassword && !toKeyring) {
        if (*storedPassword != m_storedPassword)
            m_passwordUnreadable = false;
        m_storedPassword = *storedPassword;
        m_storedClear = password;
        m_fileHad = *storedPassword;
        // The password saved takes the place of the one still being read.
        if (*storedPassword != KeyringMarker)
            dropKeyringRead();
    }
    if (written && toKeyring) {
        dropKeyringRead();
        startKeyringWrite(keyringKey(settings), password);
    }
    tellKeyMadePrivate();

    // One fault is told: when nothing was written, the password's does not count.
    SaveResult result;
    if (!written) {
        result.fault = SaveResult::NotSaved;
        result.text = QStringLiteral("The settings could not be saved to ") +
                      QDir::toNativeSeparators(m_profile.path()) + QStringLiteral(" (") + error +
                      QStringLiteral(").");
    } else if (passwordUnprotected) {
        result.fault = SaveResult::PasswordNotSaved;
        result.text = QStringLiteral("The password could not be protected with the key in ") +
                      QDir::toNativeSeparators(m_protector.keyFilePath()) +
                      QStringLiteral(", so it was not saved; the other settings were saved.");
    }
    if (telling == Telling::InChat)
        tellInChat(result);
    return result;
}

void SettingsFile::tellInChat(const SaveResult& result) {
    if (!result)
        m_chat.addChatText(result.text + LineEnd, Colour::Red);
}

bool isYesText(const QString& text) {
    return text == Yes;
}

QString yesNoText(bool on) {
    return on ? QString(Yes) : QString(No);
}
