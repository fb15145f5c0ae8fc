#pragma once

#include "base/KestrelOptions.h"
#include "base/LogChoices.h"
#include "settings/ProfileFile.h"

#include <QString>

// The [Kestrel] and [Log] sections of the settings file, read and written key by key beside the keys
// of `Settings`, which they leave as they are.
//
// [Kestrel]  Reconnect=yes|no (missing: no), SendPacing=yes|no (missing: yes), Notify=yes|no,
//            QuotaBytesPerUnit, QuotaUnits, QuotaSeconds, QuotaMaxLine = whole numbers (missing, or not
//            a number in range: the PvPGN defaults of FloodQuota), HighlightWords = text,
//            TimeStampFormat = text (missing or empty: "[hh:mm:ss] "; written in double quotes, which a
//            read takes off, so that blanks at its ends are kept and "" is no stamp at all),
//            PasswordStore=file (read only: the password in the file's protected form even where a
//            desktop keyring runs), Scrollback = the chat view's most lines, 0 for every line (missing,
//            or not a number from 0 to 10,000,000: 10,000; read only, never written)
// [Log]      Enabled, Talk, Emote, Whispers, JoinLeave, Info, Pagers = yes|no (missing: no);
//            Pager1, Pager2 = text
// As everywhere in the file, a yes/no key is on only when it holds exactly "yes", and is written as
// "yes" or "no". Notify alone is a switch that only "no" turns off, in any case: a missing or empty
// value, or any other text, leaves the notifications on.
class OptionsFile {
public:
    explicit OptionsFile(const QString& path);

    const QString& path() const { return m_profile.path(); }

    KestrelOptions loadKestrel() const;
    // Each save writes its section's keys in one write of the file: all of them, or none when it returns
    // false (lastError() then says why).
    bool saveKestrel(const KestrelOptions& options);
    // Only the HighlightWords key, which the Configure dialog changes.
    bool saveHighlightWords(const QString& words);

    LogChoices loadLog() const;
    bool saveLog(const LogChoices& choices);

    const QString& lastError() const { return m_lastError; }

private:
    bool write(const QList<ProfileFile::Entry>& entries);

    ProfileFile m_profile;
    QString m_lastError;
};
