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
    tellKeyMadePrivate();
}

QString SettingsFile::loadPassword(const ProfileFile::Snapshot& file, int index) {
    m_storedPassword.clear();
    m_storedClear.clear();
    m_passwordUnreadable = false;
    const QString stored = file.read(MainSection, PasswordKey, QString(), ProtectedPasswordBufferSize);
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

SettingsFile::SaveResult SettingsFile::saveSettings(const Settings& settings, Telling telling) {
    QList<ProfileFile::Entry> entries;
    bool passwordUnprotected = false;
    QString password;
    std::optional<QString> storedPassword;
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        const Key& key = Keys[i];
        if (!isPassword(key)) {
            entries.append({key.section, key.key, toWrite(i, key.save(settings))});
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

    QString error;
    const bool written = writeEntries(entries, &error);
    if (written && storedPassword) {
        if (*storedPassword != m_storedPassword)
            m_passwordUnreadable = false;
        m_storedPassword = *storedPassword;
        m_storedClear = password;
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
