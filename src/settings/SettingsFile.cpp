#include "settings/SettingsFile.h"

#include "chat/ChatSink.h"
#include "chat/Colours.h"
#include "platform/MessageBox.h"
#include "settings/ConfigFolder.h"
#include "settings/PasswordProtector.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <exception>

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
    try {
        return ConfigFolder::ensureFolder(QFileInfo(m_profile.path()).absolutePath()) &&
               m_profile.write(section, key, value);
    } catch (const std::exception& error) {
        m_messageBox.inform(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        m_messageBox.inform(QStringLiteral("Unknown error"));
    }
    return false;
}

void SettingsFile::loadSettings(Settings& settings) {
    for (const Key& key : Keys) {
        if (key.field == &Settings::password)
            settings.password = loadPassword();
        else
            settings.*key.field = readSetting(key.section, key.key);
    }
}

QString SettingsFile::loadPassword() {
    m_storedPassword.clear();
    m_storedClear.clear();
    const QString stored = m_profile.read(MainSection, PasswordKey, QString(), ProtectedPasswordBufferSize);
    // A clear value (written by hand or by an earlier version) is the password; it is protected at the
    // next save.
    if (!PasswordProtector::isProtected(stored))
        return readSetting(MainSection, PasswordKey);
    m_storedPassword = stored;
    if (const std::optional<QString> clear = m_protector.open(stored)) {
        m_storedClear = *clear;
        return *clear;
    }
    m_chat.addChatText(QStringLiteral("The saved password could not be read and must be entered again.") +
                           LineEnd,
                       Colour::Red);
    return QString();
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
    bool writeFailed = false;
    bool passwordUnprotected = false;
    for (const Key& key : Keys) {
        if (key.field != &Settings::password) {
            if (!writeSetting(key.section, key.key, settings.*key.field))
                writeFailed = true;
            continue;
        }
        const std::optional<QString> stored = passwordToStore(settings.password);
        if (!stored) {
            passwordUnprotected = true;
        } else if (!writeSetting(key.section, key.key, *stored)) {
            writeFailed = true;
        } else {
            m_storedPassword = *stored;
            m_storedClear = settings.password;
        }
    }
    if (passwordUnprotected) {
        m_chat.addChatText(QStringLiteral("The password could not be protected with the key in ") +
                               QDir::toNativeSeparators(m_protector.keyFilePath()) +
                               QStringLiteral(", so it was not saved.") + LineEnd,
                           Colour::Red);
    }
    if (writeFailed) {
        m_chat.addChatText(QStringLiteral("The settings could not be saved to ") +
                               QDir::toNativeSeparators(m_profile.path()) + QLatin1Char('.') + LineEnd,
                           Colour::Red);
    }
    return !writeFailed && !passwordUnprotected;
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
