#include "settings/SettingsFile.h"

#include "base/ChatSink.h"
#include "base/Colours.h"
#include "platform/MessageBox.h"
#include "settings/ConfigFolder.h"
#include "settings/PasswordProtector.h"

#include <QDir>
#include <QFileInfo>
#include <QList>

#include <climits>
#include <cmath>
#include <exception>
#include <iterator>

namespace {

struct Key {
    QLatin1String section;
    QLatin1String key;
    QString Settings::*field;
};

// Every key, in the order in which they are read and written.
const Key Keys[] = {
    {QLatin1String("Main"), QLatin1String("Username"), &Settings::username},
    {QLatin1String("Main"), QLatin1String("Password"), &Settings::password},
    {QLatin1String("Main"), QLatin1String("Server"), &Settings::server},
    {QLatin1String("Main"), QLatin1String("Home"), &Settings::home},
    {QLatin1String("Idle"), QLatin1String("Use"), &Settings::idleUse},
    {QLatin1String("Idle"), QLatin1String("Type"), &Settings::idleType},
    {QLatin1String("Idle"), QLatin1String("Message"), &Settings::idleMessage},
    {QLatin1String("Other"), QLatin1String("LagPlugIcon"), &Settings::lagPlugIcon},
    {QLatin1String("Other"), QLatin1String("AutoRealm"), &Settings::autoRealm},
    {QLatin1String("Other"), QLatin1String("AutoBnet"), &Settings::autoBnet},
    {QLatin1String("Other"), QLatin1String("AutoClear"), &Settings::autoClear},
    {QLatin1String("Other"), QLatin1String("TalksMessage"), &Settings::talksMessage},
    {QLatin1String("Other"), QLatin1String("FontSize"), &Settings::fontSize},
    {QLatin1String("Other"), QLatin1String("AccountManager"), &Settings::accountManager},
    {QLatin1String("AutoChar"), QLatin1String("AutoChar"), &Settings::autoChar},
    {QLatin1String("AutoChar"), QLatin1String("Realm"), &Settings::realm},
    {QLatin1String("AutoChar"), QLatin1String("CharName"), &Settings::charName},
};

const QLatin1String MainSection("Main");
const QLatin1String PasswordKey("Password");

// Every other value is read into a buffer of 128 characters. The protected password is longer than
// the password itself and is read whole, since a cut one could not be opened.
constexpr int ReadBufferSize = 128;
constexpr int ProtectedPasswordBufferSize = 8192;

constexpr double MinFontSizePoints = 4;
constexpr double MaxFontSizePoints = 72;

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

bool SettingsFile::writeEntries(const QList<ProfileFile::Entry>& entries) {
    try {
        return ConfigFolder::ensureFolder(QFileInfo(m_profile.path()).absolutePath()) &&
               m_profile.write(entries);
    } catch (const std::exception& error) {
        m_messageBox.inform(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        m_messageBox.inform(QStringLiteral("Unknown error"));
    }
    return false;
}

QString SettingsFile::readRemembered(const ProfileFile::Snapshot& file, int index, const QString& section,
                                     const QString& key) {
    const QString cut = file.read(section, key, QString(), ReadBufferSize);
    const QString whole = file.read(section, key, QString(), INT_MAX);
    if (whole != cut)
        m_longValues.insert(index, {cut, whole});
    return cut;
}

QString SettingsFile::toWrite(int index, const QString& value) const {
    const auto found = m_longValues.constFind(index);
    return found != m_longValues.cend() && found->cut == value ? found->whole : value;
}

void SettingsFile::loadSettings(Settings& settings) {
    m_longValues.clear();
    const ProfileFile::Snapshot file = m_profile.snapshot();
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        const Key& key = Keys[i];
        if (key.field == &Settings::password)
            settings.password = loadPassword(file, i);
        else
            settings.*key.field = readRemembered(file, i, key.section, key.key);
    }
    tellKeyMadePrivate();
}

QString SettingsFile::loadPassword(const ProfileFile::Snapshot& file, int index) {
    m_storedPassword.clear();
    m_storedClear.clear();
    m_passwordUnreadable = false;
    const QString stored = file.read(MainSection, PasswordKey, QString(), ProtectedPasswordBufferSize);
    // A clear value (written by hand or by an earlier version) is the password; it is protected at the
    // next save.
    if (!PasswordProtector::isProtected(stored))
        return readRemembered(file, index, MainSection, PasswordKey);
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

// What the file is to hold for `password`: the protected text last read or written while the password
// is unchanged (after a failed open that keeps the unreadable value until a new password is entered),
// the empty text for no password, otherwise a fresh protected form. Nothing when it cannot be protected.
std::optional<QString> SettingsFile::passwordToStore(const QString& password) {
    if (PasswordProtector::isProtected(m_storedPassword) && password == m_storedClear)
        return m_storedPassword;
    if (password.isEmpty())
        return QString();
    const QString stored = m_protector.protect(password);
    if (stored.isEmpty())
        return std::nullopt;
    return stored;
}

bool SettingsFile::saveSettings(const Settings& settings) {
    QList<ProfileFile::Entry> entries;
    bool passwordUnprotected = false;
    QString password;
    std::optional<QString> storedPassword;
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        const Key& key = Keys[i];
        if (key.field != &Settings::password) {
            entries.append({key.section, key.key, toWrite(i, settings.*key.field)});
            continue;
        }
        // A password that cannot be protected is left out; the file keeps the one it has.
        password = toWrite(i, settings.password);
        storedPassword = passwordToStore(password);
        if (storedPassword)
            entries.append({key.section, key.key, *storedPassword});
        else
            passwordUnprotected = true;
    }

    const bool written = writeEntries(entries);
    if (written && storedPassword) {
        if (*storedPassword != m_storedPassword)
            m_passwordUnreadable = false;
        m_storedPassword = *storedPassword;
        m_storedClear = password;
    }
    tellKeyMadePrivate();

    if (passwordUnprotected) {
        m_chat.addChatText(QStringLiteral("The password could not be protected with the key in ") +
                               QDir::toNativeSeparators(m_protector.keyFilePath()) +
                               QStringLiteral(", so it was not saved.") + LineEnd,
                           Colour::Red);
    }
    if (!written) {
        m_chat.addChatText(QStringLiteral("The settings could not be saved to ") +
                               QDir::toNativeSeparators(m_profile.path()) + QLatin1Char('.') + LineEnd,
                           Colour::Red);
    }
    return written && !passwordUnprotected;
}

bool idleUseIsOn(const QString& value) {
    const QString text = value.trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && std::isfinite(number) && number != 0;
}

double fontSizePoints(const QString& value) {
    bool isNumber = false;
    const double points = value.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(points) || points < MinFontSizePoints || points > MaxFontSizePoints)
        return StartFontSizePoints;
    return points;
}
