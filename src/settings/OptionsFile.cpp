/*
 * Turns two sections of the settings file into option structures and back. A load takes one
 * snapshot and reads each key from it, so the values come from a single state of the file, and a
 * number that is missing or out of range leaves the structure's default in place. A save collects
 * its entries and passes them to write(), which makes the folder, writes them together and keeps
 * the reason for a failure. Tables that pair a key with a structure member serve both directions,
 * so loading and saving agree on the names.
 */
#include "settings/OptionsFile.h"

#include "settings/ConfigFolder.h"
#include "settings/SettingsFile.h"

#include <QFileInfo>

namespace {

const QString KestrelSection = QStringLiteral("Kestrel");
const QString LogSection = QStringLiteral("Log");

// As for every other key: at most 127 characters are read.
constexpr int ReadBufferSize = 128;

// Pairs a key with the member it sets. The pointer to member lets one loop serve all the switches.
struct LogSwitch {
    QLatin1String key;
    bool LogChoices::*field;
};

// A new row here is both loaded and saved. The texts are the names in the file, so after a rename
// the old line is no longer read and the switch falls back to off.
const LogSwitch LogSwitches[] = {
    {QLatin1String("Enabled"), &LogChoices::enabled},     {QLatin1String("Talk"), &LogChoices::talk},
    {QLatin1String("Emote"), &LogChoices::emote},         {QLatin1String("Whispers"), &LogChoices::whispers},
    {QLatin1String("JoinLeave"), &LogChoices::joinLeave}, {QLatin1String("Info"), &LogChoices::info},
    {QLatin1String("Pagers"), &LogChoices::pagers},
};

// `missing` counts only when the key is absent. A line "SendPacing=" is found with an empty value,
// so it reads as off although the default is on.
bool readYes(const ProfileFile::Snapshot& file, const QString& section, const QString& key, bool missing) {
    // A missing key reads as the default, which is "yes" for a switch that is on unless turned off.
    return isYesText(file.read(section, key, missing ? yesNoText(true) : QString(), ReadBufferSize));
}

// Both `least` and `most` are themselves allowed values.
struct QuotaNumber {
    QLatin1String key;
    int FloodQuota::*field;
    int least;
    int most;
};

// The least values keep the pacing meaningful (a limit of one unit would refuse every line); the most
// keep the arithmetic far from overflowing.
const QuotaNumber QuotaNumbers[] = {
    {QLatin1String("QuotaBytesPerUnit"), &FloodQuota::bytesPerUnit, 1, 100000},
    {QLatin1String("QuotaUnits"), &FloodQuota::units, 2, 1000},
    {QLatin1String("QuotaSeconds"), &FloodQuota::seconds, 0, 86400},
    {QLatin1String("QuotaMaxLine"), &FloodQuota::maxLineBytes, 1, 100000},
};

const QString HighlightWordsKey = QStringLiteral("HighlightWords");
const QString TimeStampFormatKey = QStringLiteral("TimeStampFormat");

// The file layer drops blanks around a value; a value in double quotes keeps them inside.
QString unquoted(const QString& value) {
    // The length test keeps a lone quote from counting as both ends. Just one pair is taken off,
    // so a text with quotes of its own survives quoted() and back.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

QString quoted(const QString& value) {
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

OptionsFile::OptionsFile(const QString& path)
    : m_profile(path) {}

bool OptionsFile::write(const QList<ProfileFile::Entry>& entries) {
    // The folder may not exist yet on a first save, and the file cannot be written without it.
    if (!ConfigFolder::ensureFolder(QFileInfo(m_profile.path()).absolutePath())) {
        m_lastError = QStringLiteral("its folder cannot be made");
        return false;
    }
    const bool written = m_profile.write(entries);
    // Cleared on success, so an earlier failure is not reported after a save that worked.
    m_lastError = written ? QString() : m_profile.lastError();
    return written;
}

KestrelOptions OptionsFile::loadKestrel() const {
    const ProfileFile::Snapshot file = m_profile.snapshot();
    KestrelOptions options;
    options.reconnect = readYes(file, KestrelSection, QStringLiteral("Reconnect"), false);
    options.sendPacing = readYes(file, KestrelSection, QStringLiteral("SendPacing"), true);
    options.notify = file.read(KestrelSection, QStringLiteral("Notify"), QString(), ReadBufferSize)
                         .compare(yesNoText(false), Qt::CaseInsensitive) != 0;
    for (const QuotaNumber& entry : QuotaNumbers) {
        bool isNumber = false;
        const int value =
            file.read(KestrelSection, entry.key, QString(), ReadBufferSize).trimmed().toInt(&isNumber);
        // Each number is judged alone, so a bad one does not affect the others. "QuotaUnits=1" is
        // a number but below 2, and the default stays; "QuotaSeconds=0" is taken. An empty text
        // fails the conversion.
        if (isNumber && value >= entry.least && value <= entry.most)
            options.quota.*entry.field = value;
    }
    options.highlightWords = file.read(KestrelSection, HighlightWordsKey, QString(), ReadBufferSize);
    const QString format = file.read(KestrelSection, TimeStampFormatKey, QString(), ReadBufferSize);
    // Tested before the quotes come off: a missing key gives an empty text and keeps the default,
    // while "" in the file is two characters long, passes, and becomes an empty stamp. Unquoting
    // first would make the two look alike.
    if (!format.isEmpty())
        options.timeStampFormat = unquoted(format);
    // The match is exact apart from blanks around it, so "File" does not count.
    options.passwordInFile =
        file.read(KestrelSection, QStringLiteral("PasswordStore"), QString(), ReadBufferSize).trimmed() ==
        QLatin1String("file");
    bool isNumber = false;
    const int scrollback = file.read(KestrelSection, QStringLiteral("Scrollback"), QString(), ReadBufferSize)
                               .trimmed()
                               .toInt(&isNumber);
    // A number outside the range is ignored and not clamped: -1 gives the default, not 0.
    if (isNumber && scrollback >= 0 && scrollback <= KestrelOptions::LongestScrollback)
        options.scrollback = scrollback;
    return options;
}

// PasswordStore and Scrollback are left out on purpose of the entries, so lines a user set for
// them stay as they are. The quota numbers are written even when they equal the defaults, which
// fixes them in the file from then on.
bool OptionsFile::saveKestrel(const KestrelOptions& options) {
    QList<ProfileFile::Entry> entries = {
        {KestrelSection, QStringLiteral("Reconnect"), yesNoText(options.reconnect)},
        {KestrelSection, QStringLiteral("SendPacing"), yesNoText(options.sendPacing)},
        {KestrelSection, QStringLiteral("Notify"), yesNoText(options.notify)},
    };
    for (const QuotaNumber& entry : QuotaNumbers)
        entries.append({KestrelSection, entry.key, QString::number(options.quota.*entry.field)});
    // Written without quotes, so blanks at either end are lost on the next read, and line breaks
    // become spaces.
    entries.append({KestrelSection, HighlightWordsKey, options.highlightWords});
    entries.append({KestrelSection, TimeStampFormatKey, quoted(options.timeStampFormat)});
    return write(entries);
}

bool OptionsFile::saveHighlightWords(const QString& words) {
    return write({{KestrelSection, HighlightWordsKey, words}});
}

// Without a [Log] section the result has every switch off and both pager texts empty.
LogChoices OptionsFile::loadLog() const {
    const ProfileFile::Snapshot file = m_profile.snapshot();
    LogChoices choices;
    for (const LogSwitch& entry : LogSwitches)
        choices.*entry.field = readYes(file, LogSection, entry.key, false);
    choices.pager1 = file.read(LogSection, QStringLiteral("Pager1"), QString(), ReadBufferSize);
    choices.pager2 = file.read(LogSection, QStringLiteral("Pager2"), QString(), ReadBufferSize);
    return choices;
}

bool OptionsFile::saveLog(const LogChoices& choices) {
    QList<ProfileFile::Entry> entries;
    // Each switch is written, off ones as "no", so the section is complete after the first save.
    for (const LogSwitch& entry : LogSwitches)
        entries.append({LogSection, entry.key, yesNoText(choices.*entry.field)});
    entries.append({LogSection, QStringLiteral("Pager1"), choices.pager1});
    entries.append({LogSection, QStringLiteral("Pager2"), choices.pager2});
    return write(entries);
}
